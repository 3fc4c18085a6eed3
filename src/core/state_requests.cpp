#include "core/state_requests.h"

#include "core/emulation_thread.h"
#include "core/state_file.h"
#include "core/state_slots.h"

namespace quil {

namespace {

std::string FileTitle(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void Show(const StateRequestHost& host, const std::string& text) {
    if (host.showMessage) host.showMessage(text);
}

void Status(const StateRequestHost& host, const std::string& text) {
    if (host.setStatusText) host.setStatusText(text);
}

// Writes the state file and, when that worked, lets the host add its thumbnail.
bool WriteState(Console& c, const std::string& path, const StateRequestHost& host) {
    if (!SaveStateFile(c, path)) return false;
    if (host.stateWritten) host.stateWritten(path);
    return true;
}

void QuickSave(Console& c, const StateRequestHost& host) {
    const std::string path = QuickStatePath(c);
    const std::string& name = c.cart.stateFileName;
    if (!path.empty() && WriteState(c, path, host)) {
        Show(host, "Saved state: " + name);
    } else {
        Show(host, "Unable to save state: " + name);
    }
    if (host.refreshSlotMenu) host.refreshSlotMenu();
}

void QuickRestore(Console& c, const StateRequestHost& host) {
    const std::string path = QuickStatePath(c);
    const std::string& name = c.cart.stateFileName;
    if (!path.empty() && LoadStateFile(c, path)) {
        Show(host, "Loaded state: " + name);
    } else {
        Show(host, "State not found or invalid: " + name);
    }
}

void SaveAs(Console& c, const StateRequestHost& host) {
    if (!host.chooseStateToSave) return;
    const std::string path = host.chooseStateToSave();
    if (path.empty()) return;  // cancelled: no message
    const std::string title = FileTitle(path);
    Status(host,
           WriteState(c, path, host) ? "Saved state: " + title : "Unable to save state: " + title);
}

void RestoreFrom(Console& c, const StateRequestHost& host) {
    if (!host.chooseStateToRestore) return;
    const std::string path = host.chooseStateToRestore();
    if (path.empty()) return;
    const std::string title = FileTitle(path);
    Status(host, LoadStateFile(c, path) ? "Loaded state: " + title
                                        : "State not found or invalid: " + title);
}

}  // namespace

void ServeStateRequest(Console& c, uint32_t bits, const StateRequestHost& host) {
    if (!c.cart.loaded() || c.cart.nsfMode) return;
    if (bits & kRequestSaveState) QuickSave(c, host);
    if (bits & kRequestRestoreState) QuickRestore(c, host);
    if (bits & kRequestSaveStateAs) SaveAs(c, host);
    if (bits & kRequestRestoreFrom) RestoreFrom(c, host);
}

}  // namespace quil
