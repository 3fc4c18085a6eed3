// The start-up version check off the user-interface thread: start-up never waits on the
// network, and the new-version dialog opens when the answer comes.
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <thread>

namespace quil {

class VersionCheckRunner : public QObject {
    Q_OBJECT

public:
    explicit VersionCheckRunner(QObject* parent = nullptr);
    // Ends a running question at once and waits for its thread.
    ~VersionCheckRunner() override;

    // With the check enabled in the option word and a service address set in the settings
    // file, applies the 30-day rule (writing the time of this start) and, when due, asks the
    // service on a thread of its own. False when no question was started.
    bool Start(const std::filesystem::path& iniPath, uint32_t options2, int64_t now);
    // The thread's work is over (for tests).
    bool finished() const { return finished_; }

signals:
    // The service said a newer version exists (delivered on this object's thread).
    void upgradeAvailable();

private:
    std::thread thread_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> finished_{true};
};

}  // namespace quil
