#include "platform/files/journal/Token.h"

#include "platform/files/RandomBytes.h"
#include "platform/files/journal/Format.h"

namespace tolvane::journal {

std::string NewRunToken() {
    unsigned char bytes[kTokenBytes];
    if (!FillWithRandomBytes(bytes, sizeof bytes)) {
        return {};
    }
    return TokenOfBytes(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

} // namespace tolvane::journal
