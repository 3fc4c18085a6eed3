// The "Kaillera" dialog: the folder of cartridges offered for netplay, with the game list built
// from it (and its cache), before the client window opens.
#pragma once

#include <QDialog>
#include <filesystem>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quil {

class KailleraDialog : public QDialog {
public:
    // romFolder: the "Rom" setting (changed by "..."); home: where netplay.cache lives.
    KailleraDialog(std::string& romFolder, std::filesystem::path home, QWidget* parent = nullptr);

    // The packed game list built by the last Start, Refresh or folder choice.
    const std::vector<uint8_t>& gameList() const { return list_; }
    QLineEdit* folderField() const { return folder_; }
    QPushButton* refreshButton() const { return refresh_; }
    QPushButton* startButton() const { return start_; }
    // Sets the folder as "..." does after the picker.
    void ChooseFolder(const QString& folder);

private:
    void Rebuild();
    void Start();

    std::string& romFolder_;
    std::filesystem::path home_;
    std::vector<uint8_t> list_;
    QLineEdit* folder_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QPushButton* start_ = nullptr;
};

}  // namespace quil
