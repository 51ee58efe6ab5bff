#include "platform/files/journal/JournalError.h"

namespace tolvane::journal {

namespace {

class Category : public std::error_category {
public:
    const char* name() const noexcept override { return "tolvane journal"; }
    std::string message(int value) const override {
        switch (static_cast<JournalError>(value)) {
        case JournalError::Busy:
            return "another window holds the lock of the runs";
        case JournalError::NotLocked:
            return "the lock of the runs is not held";
        case JournalError::Foreign:
            return "the journal is not the user's alone";
        case JournalError::Damaged:
            return "the journal is damaged";
        case JournalError::Replaced:
            return "the journal was replaced since it was read";
        case JournalError::Ended:
            return "the run has ended already";
        case JournalError::Undone:
            return "the run was taken back already";
        case JournalError::Failed:
            return "the journal could not be written before";
        }
        return "journal error " + std::to_string(value);
    }
};

} // namespace

const std::error_category& JournalCategory() {
    static const Category category;
    return category;
}

std::error_code make_error_code(JournalError error) {
    return std::error_code(static_cast<int>(error), JournalCategory());
}

} // namespace tolvane::journal
