#include "desktop/cheats/cheat_edit_dialogs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/ui_text.h"

namespace quil {
namespace {

QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(UiString("quil.ok", "OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(UiString("quil.cancel", "Cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QLineEdit* LineEdit(const std::string& text, int maxLength) {
    auto* edit = new QLineEdit(QString::fromStdString(text));
    edit->setMaxLength(maxLength);
    return edit;
}

// The description field's check, shared by both editing dialogs.
bool DescriptionAccepted(QDialog* dialog, const QLineEdit* description, const CheatErrorFn& error) {
    if (!description->text().contains(',')) return true;
    error(dialog, "Error", UiString("quil.cheat.comma", kCommaInDescription));
    return false;
}

// The lines of a text box joined with separator; blank lines are left out.
std::string JoinLines(const QString& text, const char* separator) {
    std::string joined;
    for (QString line : text.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty()) continue;
        if (!joined.empty()) joined += separator;
        joined += line.toStdString();
    }
    return joined;
}

constexpr int kDescriptionLength = static_cast<int>(kCheatNameLength) - 1;

}  // namespace

GameGenieDialog::GameGenieDialog(const CheatEntry* existing, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Game Genie");
    std::string codes;
    if (existing) {
        wasEnabled_ = existing->enabled != 0;
        for (const GameGeniePatch& p : existing->patches) {
            if (!codes.empty()) codes += '-';
            codes += p.text;
        }
    }
    description_ = LineEdit(existing ? existing->name : std::string(), kDescriptionLength);
    codes_ = LineEdit(codes, 127);
    notes_ = LineEdit(existing ? existing->note : std::string(), 255);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(UiString("quil.cheat.description", "Description:")));
    layout->addWidget(description_);
    layout->addWidget(new QLabel(
        UiString("quil.cheat.gamegenie.codes", "Codes: (separate by dash if multiple)")));
    layout->addWidget(codes_);
    layout->addWidget(new QLabel(UiString("quil.cheat.notes", "Notes:")));
    layout->addWidget(notes_);
    layout->addWidget(OkCancel(this));
    resize(320, sizeHint().height());
}

void GameGenieDialog::accept() {
    if (!DescriptionAccepted(this, description_, showError)) return;
    CheatEntry entry;
    entry.kind = kCheatGameGenie;
    if (!DecodeGameGenie(codes_->text().trimmed().toStdString(), &entry.patches)) {
        showError(this, "Error", UiString("quil.cheat.badgamegenie", kInvalidGameGenie));
        return;
    }
    entry.enabled = wasEnabled_ ? 1 : 0;
    entry.name = CutText(description_->text().toStdString(), kCheatNameLength);
    entry.note = CutText(notes_->text().toStdString(), kCheatNoteLength);
    result_ = std::move(entry);
    QDialog::accept();
}

ProActionReplayDialog::ProActionReplayDialog(const CheatEntry* existing, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Pro Action Replay");
    QString codes;
    QString options;
    if (existing) {
        existing_ = *existing;
        codes = QString::fromStdString(FormatCheatCodes(*existing).codes).replace(';', '\n');
        for (const CheatOption& o : existing->options) {
            if (!options.isEmpty()) options += '\n';
            options += QStringLiteral("%1,").arg(o.value, 2, 16, QChar('0')).toUpper() +
                       QString::fromStdString(o.description);
        }
    }
    description_ = LineEdit(existing ? existing->name : std::string(), kDescriptionLength);
    codes_ = new QPlainTextEdit(codes);
    options_ = new QPlainTextEdit(options);
    notes_ = LineEdit(existing ? existing->note : std::string(), 511);
    connect(codes_, &QPlainTextEdit::textChanged, this, &ProActionReplayDialog::UpdateOptionsBox);
    UpdateOptionsBox();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(UiString("quil.cheat.description", "Description:")));
    layout->addWidget(description_);
    layout->addWidget(new QLabel("<address>-<value>"));
    layout->addWidget(codes_);
    layout->addWidget(new QLabel("Options: <value>,<description> "));
    layout->addWidget(options_);
    layout->addWidget(new QLabel(UiString("quil.cheat.notes", "Notes:")));
    layout->addWidget(notes_);
    layout->addWidget(OkCancel(this));
    // The labels are the formats themselves, not markup.
    for (QLabel* label : findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
    resize(340, 420);
}

void ProActionReplayDialog::UpdateOptionsBox() {
    // A single code whose value is chosen from the options.
    const QString codes = codes_->toPlainText().trimmed();
    options_->setEnabled(!codes.contains('\n') && codes.contains("??"));
}

void ProActionReplayDialog::accept() {
    if (!DescriptionAccepted(this, description_, showError)) return;
    const std::string codes = JoinLines(codes_->toPlainText(), ";");
    if (codes.empty()) {
        showError(this, "Error", UiString("quil.cheat.entercode", kEnterCode));
        return;
    }
    const std::string options =
        options_->isEnabled() ? JoinLines(options_->toPlainText(), ",") : std::string();
    // A comma among the codes would end the code text early and move the rest into the name.
    std::optional<CheatEntry> entry;
    if (codes.find(',') == std::string::npos) {
        entry = ParseCheat(codes + "," + description_->text().toStdString(),
                           notes_->text().toStdString(), options);
    }
    if (!entry) {
        showError(this, "Quil", UiString("quil.cheat.parseproblem", kCheatParseProblem));
        return;
    }
    if (existing_) {
        entry->enabled = existing_->enabled;
        // The chosen value stays while it is still one of the options.
        if (entry->kind == kCheatValueList && existing_->kind == kCheatValueList &&
            !existing_->codes.empty()) {
            const uint8_t chosen = existing_->codes[0].value;
            for (const CheatOption& o : entry->options) {
                if (o.value == chosen) entry->codes[0].value = chosen;
            }
        }
    }
    result_ = std::move(*entry);
    QDialog::accept();
}

CheatExtensionDialog::CheatExtensionDialog(const CheatEntry& cheat, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(UiString("quil.cheat.ext.title", "Cheat Extension"));
    list_ = new QListWidget;
    const uint8_t current = cheat.codes.empty() ? 0 : cheat.codes[0].value;
    int selected = -1;
    for (const CheatOption& o : cheat.options) {
        const QString hex = QStringLiteral("%1").arg(o.value, 2, 16, QChar('0')).toUpper();
        if (o.value == current && selected < 0) selected = list_->count();
        list_->addItem(hex + "  " + QString::fromStdString(o.description));
    }
    if (list_->count() > 0) list_->setCurrentRow(std::max(selected, 0));
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        UiString("quil.cheat.ext.info", "The code you selected has the following extensions:")));
    layout->addWidget(list_);
    layout->addWidget(OkCancel(this));
}

std::optional<uint8_t> CheatExtensionDialog::chosenValue() const {
    const QListWidgetItem* item = list_->currentItem();
    if (!item) return std::nullopt;
    bool ok = false;
    const uint value = item->text().left(2).toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    return static_cast<uint8_t>(value);
}

}  // namespace quil
