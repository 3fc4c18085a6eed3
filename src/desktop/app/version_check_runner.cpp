#include "desktop/app/version_check_runner.h"

#include "shell/settings.h"
#include "shell/version_check.h"

namespace quil {

VersionCheckRunner::VersionCheckRunner(QObject* parent) : QObject(parent) {}

VersionCheckRunner::~VersionCheckRunner() {
    cancel_ = true;
    if (thread_.joinable()) thread_.join();
}

bool VersionCheckRunner::Start(const std::filesystem::path& iniPath, uint32_t options2,
                               int64_t now) {
    if (!(options2 & kOptionVersionCheck) || thread_.joinable()) return false;
    VersionQuery query;
    query.url = LoadUpdateUrl(iniPath);
    if (query.url.empty() || !VersionCheckDue(iniPath, now)) return false;
    query.userAgent = VersionUserAgent();
    query.cancel = &cancel_;
    finished_ = false;
    thread_ = std::thread([this, query] {
        if (QueryVersionService(query) && !cancel_) {
            QMetaObject::invokeMethod(
                this, [this] { emit upgradeAvailable(); }, Qt::QueuedConnection);
        }
        finished_ = true;
    });
    return true;
}

}  // namespace quil
