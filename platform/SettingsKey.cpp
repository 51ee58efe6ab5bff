#include "platform/SettingsKey.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cstdlib>

CSettingsKey::CSettingsKey() = default;

CSettingsKey::~CSettingsKey() {
    Close();
}

CString CSettingsKey::StorePath(const char* pszOrganization, const char* pszApplication) {
#ifdef _WIN32
    return CString("HKEY_CURRENT_USER\\SOFTWARE\\") + pszOrganization + "\\" + pszApplication;
#else
    // Read each time: Qt remembers its own idea of the folder for the life of the process.
    CString strBase;
    const char* pszConfig = std::getenv("XDG_CONFIG_HOME");
    if (pszConfig && *pszConfig == '/') {
        strBase = pszConfig;
    } else {
        const char* pszHome = std::getenv("HOME");
        strBase = CString(pszHome ? pszHome : "") + "/.config";
    }
    return strBase + "/" + pszOrganization + "/" + pszApplication + ".conf";
#endif
}

BOOL CSettingsKey::Create(const char* pszOrganization, const char* pszApplication) {
    Close();
    CString strPath = StorePath(pszOrganization, pszApplication);
#ifndef _WIN32
    QFileInfo file(strPath.ToQString());
    if (!QDir().mkpath(file.absolutePath())) {
        return FALSE;
    }
    if (file.exists() && !file.isFile()) {
        return FALSE;
    }
#endif
    m_pSettings = std::make_unique<QSettings>(strPath.ToQString(), QSettings::NativeFormat);
    m_pSettings->setFallbacksEnabled(false);
    if (m_pSettings->status() == QSettings::AccessError) {
        m_pSettings.reset();
        return FALSE;
    }
    return TRUE;
}

BOOL CSettingsKey::QueryValue(const char* pszName, CString& rValue, int nCapacity) {
    if (!m_pSettings || m_pSettings->status() != QSettings::NoError) {
        return FALSE;
    }
    QVariant value = m_pSettings->value(QString::fromUtf8(pszName));
    CString strText;
    if (value.typeId() == QMetaType::QString) {
        strText = CString::FromQString(value.toString());
    } else if (value.typeId() == QMetaType::QByteArray) {
        // Bytes that are not UTF-8 (a folder name the file system gave us) are kept as such.
        QByteArray bytes = value.toByteArray();
        strText = CString(bytes.constData(), static_cast<int>(bytes.size()));
    } else {
        return FALSE;
    }
    // Text ends at its first zero byte, as a stored string does.
    int nZero = strText.Find('\0');
    if (nZero >= 0) {
        strText = strText.Left(nZero);
    }
    if (strText.GetLength() + 1 > nCapacity) {
        return FALSE;
    }
    rValue = strText;
    return TRUE;
}

BOOL CSettingsKey::SetValue(const char* pszName, const CString& value) {
    if (!m_pSettings) {
        return FALSE;
    }
    QString text = value.ToQString();
    // Bytes that are not UTF-8 come out of ToQString as lone surrogates; those are stored
    // as bytes, everything else as text.
    bool bUtf8 = true;
    for (QChar c : text) {
        if (c.isLowSurrogate() && c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF) {
            bUtf8 = false;
            break;
        }
    }
    if (bUtf8) {
        m_pSettings->setValue(QString::fromUtf8(pszName), text);
    } else {
        m_pSettings->setValue(QString::fromUtf8(pszName),
                              QByteArray(value.GetString(), value.GetLength()));
    }
    return TRUE;
}

void CSettingsKey::Close() {
    if (m_pSettings) {
        m_pSettings->sync();
        m_pSettings.reset();
    }
}
