#include "desktop/dialogs/link_text.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

#include "shell/manual_file.h"

namespace quil {

QString LinkTextHtml(const QString& text, const QStringList& words) {
    struct Link {
        qsizetype start;
        qsizetype length;
        int index;
    };
    std::vector<Link> links;
    for (int i = 0; i < words.size(); ++i) {
        const QRegularExpression whole("\\b" + QRegularExpression::escape(words[i]) + "\\b");
        const QRegularExpressionMatch m = whole.match(text);
        if (!m.hasMatch()) continue;
        const Link link{m.capturedStart(), m.capturedLength(), i};
        // Overlapping words: the earlier word keeps its range.
        const bool overlaps = std::any_of(links.begin(), links.end(), [&](const Link& l) {
            return link.start < l.start + l.length && l.start < link.start + link.length;
        });
        if (!overlaps) links.push_back(link);
    }
    std::sort(links.begin(), links.end(),
              [](const Link& a, const Link& b) { return a.start < b.start; });
    QString html;
    qsizetype at = 0;
    for (const Link& l : links) {
        html += text.mid(at, l.start - at).toHtmlEscaped();
        html += QString("<a href=\"link:%1\">").arg(l.index) +
                text.mid(l.start, l.length).toHtmlEscaped() + "</a>";
        at = l.start + l.length;
    }
    html += text.mid(at).toHtmlEscaped();
    html.replace("\n", "<br>");
    return html;
}

QLabel* NewLinkLabel(const QString& text, const QStringList& words,
                     std::function<void(int index)> clicked, QWidget* parent) {
    auto* label = new QLabel(LinkTextHtml(text, words), parent);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    label->setFocusPolicy(Qt::NoFocus);
    QObject::connect(label, &QLabel::linkActivated, label, [clicked](const QString& link) {
        bool ok = false;
        const int index = link.mid(5).toInt(&ok);
        if (ok && link.startsWith("link:") && clicked) clicked(index);
    });
    return label;
}

bool OpenManual(const OpenUrlFn& openUrl, const std::filesystem::path& home,
                const QString& anchor) {
    const auto manual = FindManual(home, QCoreApplication::applicationDirPath().toStdString());
    if (!manual || !openUrl) return false;
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(manual->string()));
    url.setFragment(anchor);
    return openUrl(url);
}

}  // namespace quil
