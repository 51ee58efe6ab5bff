#include "platform/files/RenameRoad.h"

#include "platform/files/CollisionNames.h"
#include "platform/files/FolderQuestions.h"
#include "platform/files/RoadSteps.h"
#include "platform/files/TemporaryName.h"
#include "platform/files/journal/Token.h"

#include <utility>

namespace tolvane {

namespace {

RenameRoadFactory& RoadFactory() {
    static RenameRoadFactory s_factory;
    return s_factory;
}

} // namespace

RenameRoad::RenameRoad(int dirFd, RoadKind kind, RenameStepHook hook, RoadRun run)
    : m_fd(dirFd), m_kind(kind), m_hook(std::move(hook)) {
    Serve(std::move(run));
}

void RenameRoad::Serve(RoadRun run) {
    if (!run.token.empty()) {
        m_token = std::move(run.token);
    } else if (m_token.empty()) {
        m_token = journal::NewRunToken();
    }
    m_case = run.folderCase;
}

RenameRoad::~RenameRoad() = default;

RenameRoad::RenameRoad(RenameRoad&& other) noexcept
    : m_fd(other.m_fd), m_ownedFolder(std::move(other.m_ownedFolder)),
      m_openError(other.m_openError), m_kind(other.m_kind), m_hook(std::move(other.m_hook)),
      m_done(std::move(other.m_done)), m_markAhead(std::move(other.m_markAhead)),
      m_token(std::move(other.m_token)), m_case(other.m_case), m_nTemporary(other.m_nTemporary) {}

std::error_code RenameRoad::OpenError() const {
    if (m_fd >= 0) {
        return {};
    }
    return m_openError ? m_openError : std::make_error_code(std::errc::bad_file_descriptor);
}

RoadOutcome RenameRoad::RenameNoReplace(const std::string& from, const std::string& to) {
    return RenameByRoad(m_kind, m_fd, m_token, from, to, RoadHooks{m_hook, m_done, m_markAhead});
}

std::error_code RenameRoad::LookUp(const std::string& name) {
    return LookUpEntry(m_fd, name);
}

bool RenameRoad::SameEntry(const std::string& a, const std::string& b) {
    return SameEntryIn(m_fd, a, b);
}

bool RenameRoad::SpeltExactlyLikeIt(const std::string& name) {
    return SpeltExactlyIn(m_fd, name);
}

size_t RenameRoad::NameMax() {
    return FolderNameMax(m_fd);
}

std::string RenameRoad::NextTemporaryName(const std::string& from) {
    if (m_token.empty()) {
        return {};
    }
    return MakeTemporaryName(from, m_token, ++m_nTemporary);
}

RenameRoad MakeRenameRoad(int dirFd, RoadRun run) {
    const RenameRoadFactory& factory = RoadFactory();
    if (!factory) {
        return RenameRoad(dirFd, RoadKind::Auto, {}, std::move(run));
    }
    RenameRoad road = factory(dirFd);
    road.Serve(std::move(run));
    return road;
}

void SetRenameRoadFactory(RenameRoadFactory factory) {
    RoadFactory() = std::move(factory);
}

} // namespace tolvane
