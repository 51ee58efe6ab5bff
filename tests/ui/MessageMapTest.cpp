// The main dialog's message map: its entries in map order, each bound to its handler, and each
// reached by the control or message it names.
#include "ui/FormFixture.h"

#include "platform/window/Button.h"
#include "ui/RenameApp.h"

using tolvane::test::FormTest;

namespace {

struct MapRow {
    UINT message;
    UINT code;
    UINT id;
    UINT sig;
    AFX_PMSG_VV vv;
    AFX_PMSG_VWL vwl;
    AFX_PMSG_HV hv;
};

MapRow Command(UINT code, UINT id, void (CRenameDlg::*handler)()) {
    return {WM_COMMAND, code, id, AfxSig_vv, static_cast<AFX_PMSG_VV>(handler), nullptr, nullptr};
}
MapRow Window(UINT message, void (CRenameDlg::*handler)()) {
    return {message, 0, 0, AfxSig_vv, static_cast<AFX_PMSG_VV>(handler), nullptr, nullptr};
}

const std::vector<MapRow> kMap = {
    {WM_SYSCOMMAND, 0, 0, AfxSig_vwl, nullptr, static_cast<AFX_PMSG_VWL>(&CRenameDlg::OnSysCommand),
     nullptr},
    Window(WM_PAINT, &CRenameDlg::OnPaint),
    {WM_QUERYDRAGICON, 0, 0, AfxSig_hv, nullptr, nullptr,
     static_cast<AFX_PMSG_HV>(&CRenameDlg::OnQueryDragIcon)},
    Command(BN_CLICKED, 1018, &CRenameDlg::OnBrowseFolder),
    Command(BN_CLICKED, 1001, &CRenameDlg::OnHelpButton),
    Command(BN_CLICKED, 1000, &CRenameDlg::OnRename),
    Command(BN_CLICKED, 1393, &CRenameDlg::OnAutoNumber),
    Command(BN_CLICKED, 1432, &CRenameDlg::OnUseCurrentName),
    Command(EN_CHANGE, 1430, &CRenameDlg::OnChangeFolder),
    Command(EN_CHANGE, 1431, &CRenameDlg::OnChangePrefix),
    Command(EN_CHANGE, 1435, &CRenameDlg::OnChangeStartNumber),
    Command(EN_CHANGE, 1436, &CRenameDlg::OnChangeSuffix),
    Command(BN_CLICKED, 1437, &CRenameDlg::OnAllFiles),
    Command(BN_CLICKED, 1438, &CRenameDlg::OnListedExtensions),
    Command(BN_CLICKED, 1005, &CRenameDlg::OnAddExt),
    Command(BN_CLICKED, 1004, &CRenameDlg::OnRemoveExt),
    Command(CBN_DBLCLK, 1003, &CRenameDlg::OnDblclkExtensions),
    Window(WM_DESTROY, &CRenameDlg::OnDestroy),
    Command(BN_CLICKED, 1007, &CRenameDlg::OnNameLower),
    Command(BN_CLICKED, 1008, &CRenameDlg::OnNameUpper),
    Command(BN_CLICKED, 1009, &CRenameDlg::OnExtLower),
    Command(BN_CLICKED, 1010, &CRenameDlg::OnExtUpper),
    Command(BN_CLICKED, 1011, &CRenameDlg::OnChangeExtCheck),
    Command(EN_CHANGE, 1439, &CRenameDlg::OnChangeNewExt),
};

TEST(MessageMap, IsTheFormsTableInOrder) {
    const AFX_MSGMAP* map = CRenameDlg::GetThisMessageMap();
    ASSERT_NE(map, nullptr);
    // The base map is the dialog's.
    ASSERT_NE(map->pfnGetBaseMap, nullptr);
    EXPECT_EQ(map->pfnGetBaseMap(), CDialog::GetThisMessageMap());
    size_t n = 0;
    // One row: an entry beyond the table ends this row only, and the next entry still runs.
    const auto checkEntry = [&](const AFX_MSGMAP_ENTRY* e) {
        ASSERT_LT(n, kMap.size());
        const MapRow& want = kMap[n];
        EXPECT_EQ(e->nMessage, want.message);
        EXPECT_EQ(e->nCode, want.code);
        EXPECT_EQ(e->nID, want.id);
        EXPECT_EQ(e->nSig, want.sig);
        EXPECT_TRUE(e->pfnVV == want.vv);
        EXPECT_TRUE(e->pfnVWL == want.vwl);
        EXPECT_TRUE(e->pfnHV == want.hv);
    };
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e, ++n) {
        SCOPED_TRACE("entry " + std::to_string(n + 1));
        checkEntry(e);
    }
    EXPECT_EQ(n, kMap.size());
}

// The application's map: its one entry sends ID_HELP to the class library's own OnHelp.
TEST(MessageMap, TheApplicationsMapRoutesHelp) {
    const AFX_MSGMAP* map = CRenameApp::GetThisMessageMap();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->pfnGetBaseMap, nullptr);
    EXPECT_EQ(map->pfnGetBaseMap(), CWinApp::GetThisMessageMap());
    EXPECT_EQ(theApp.GetMessageMap(), map);
    const AFX_MSGMAP_ENTRY* e = map->lpEntries;
    EXPECT_EQ(e->nMessage, WM_COMMAND);
    EXPECT_EQ(e->nCode, 0u);
    EXPECT_EQ(e->nID, 0xE146u);
    EXPECT_EQ(e->nID, ID_HELP);
    EXPECT_EQ(e->nSig, static_cast<UINT>(AfxSig_vv));
    EXPECT_TRUE(e->pfnVV == static_cast<AFX_PMSG_VV>(&CWinApp::OnHelp));
    EXPECT_EQ((e + 1)->nSig, static_cast<UINT>(AfxSig_end));
}

class MessageMapRouting : public FormTest {};

// ID_HELP, sent to the main dialog as F1 sends it, goes on to the application, whose OnHelp
// shows the dialog's help: the Help button's call.
TEST_F(MessageMapRouting, HelpCommandGoesThroughTheApplication) {
    EXPECT_TRUE(dlg->OnCommand(ID_HELP, 0));
    ASSERT_EQ(helpCalls.size(), 1u);
    EXPECT_EQ(helpCalls[0].file, "Glenwick.hlp>cmd");
    EXPECT_EQ(helpCalls[0].command, HELP_CONTEXT);
    EXPECT_EQ(helpCalls[0].data, 3080u);
    // Another command that no map takes goes nowhere.
    helpCalls.clear();
    EXPECT_FALSE(dlg->OnCommand(0xE147, 0));
    EXPECT_TRUE(helpCalls.empty());
}

// Each notification of the map, raised by its own control, reaches the handler: seen by what
// the handler does.
TEST_F(MessageMapRouting, ControlsReachTheirHandlers) {
    // Edits: a keystroke pulls every field.
    struct EditCase {
        int id;
        CString CRenameDlg::*field;
    };
    dlg->GetDlgItem(IDC_NEW_EXT)->EnableWindow(TRUE);
    for (const EditCase& c : {EditCase{IDC_FOLDER, &CRenameDlg::m_strFolder},
                              EditCase{IDC_PREFIX, &CRenameDlg::m_strPrefix},
                              EditCase{IDC_START_NUMBER, &CRenameDlg::m_strStartNumber},
                              EditCase{IDC_SUFFIX, &CRenameDlg::m_strSuffix},
                              EditCase{IDC_NEW_EXT, &CRenameDlg::m_strNewExt}}) {
        SCOPED_TRACE(c.id);
        QTest::keyClick(edit(c.id), Qt::Key_Z);
        EXPECT_EQ(((*dlg).*(c.field)).Right(1), "z");
    }
    // The extension list: Add ext, Remove, a double click.
    type(IDC_EXTENSIONS, "raw");
    click(IDC_ADD_EXT);
    EXPECT_NE(dlg->m_cbExtensions.FindStringExact(-1, "raw"), CB_ERR);
    EXPECT_EQ(text(IDC_EXT_SUMMARY), "bmp,gif,jpg,png,raw,tga,tif,");
    type(IDC_EXTENSIONS, "gif");
    click(IDC_REMOVE_EXT);
    EXPECT_EQ(text(IDC_EXT_SUMMARY), "bmp,jpg,png,raw,tga,tif,");
    auto* combo = qobject_cast<tolvane::ComboBoxWidget*>(widget(IDC_EXTENSIONS));
    ASSERT_NE(combo, nullptr);
    QListWidget* list = combo->list();
    QRect first = list->visualItemRect(list->item(0));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    EXPECT_EQ(text(IDC_EXT_SUMMARY), "jpg,png,raw,tga,tif,");
    // Help and Rename.
    click(IDC_HELP_BUTTON);
    ASSERT_EQ(helpCalls.size(), 1u);
    type(IDC_FOLDER, "/no/such/folder/anywhere");
    click(IDC_RENAME);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Specified folder path is not valid?");
    // Clicks on the options go to their handlers (the rules are in the interlocks' suite).
    click(IDC_ALL_FILES);
    EXPECT_EQ(dlg->m_nFileScope, 0);
    click(IDC_LISTED_EXTENSIONS);
    EXPECT_EQ(dlg->m_nFileScope, 1);
    click(IDC_CHANGE_EXT);
    EXPECT_EQ(dlg->m_bChangeExt, 1);
    click(IDC_EXT_LOWER);
    EXPECT_EQ(dlg->m_bExtLower, 1);
    click(IDC_EXT_UPPER);
    EXPECT_EQ(dlg->m_bExtLower, 0);
    click(IDC_NAME_LOWER);
    EXPECT_EQ(dlg->m_bNameLower, 1);
    click(IDC_NAME_UPPER);
    EXPECT_EQ(dlg->m_bNameLower, 0);
    click(IDC_USE_CURRENT_NAME);
    EXPECT_EQ(dlg->m_bUseCurrentName, 1);
    click(IDC_AUTO_NUMBER);
    EXPECT_EQ(dlg->m_bAutoNumber, 0);
    EXPECT_FALSE(visible(IDC_START_NUMBER));
}

} // namespace
