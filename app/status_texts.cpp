/*
 * Turns the outcome of a run, the places of a row's hits and the notices of the indexes into
 * finished texts, in English or Japanese. The functions work from their arguments alone, so a
 * caller that keeps the data can ask again after a change of language. A run's line is put
 * together from the counts, the index mark, the advice on blanks and the team index's freshness,
 * in that order. A row's places come from one shared helper, and are then either joined into a
 * single line or handed on as a list.
 */
#include "app/status_texts.h"

#include <QDateTime>
#include <QStringList>

#include "intake/language_table.h"

using veskaro::worker::HitLocation;
using veskaro::worker::HitPlace;
using veskaro::worker::TsearchResult;

namespace veskaro::app {
namespace {

constexpr char16_t kIdeographicSpace = u'\u3000';
const QString kEllipsis = QStringLiteral("\u2026");

// Every number but kLangEnglish gets Japanese, so a language number that is out of range still
// yields words.
bool english(int lang) { return lang == veskaro::intake::kLangEnglish; }

QString seconds(double s) { return QString::number(s, 'f', 1); }

// Each arg() fills the lowest-numbered marker left, so the calls must stay in the order of the
// markers. 1 row in 0.42 s gives "1 row in 0.4 s"; 0 rows takes the plural.
QString rowsAndTime(int lang, int rows, double s) {
    if (english(lang))
        return QStringLiteral("%1 %2 in %3 s").arg(rows).arg(rows == 1 ? "row" : "rows").arg(seconds(s));
    return QStringLiteral("%1 件 / %2 秒").arg(rows).arg(seconds(s));
}

// An empty result means that no keyword holds the full-width blank U+3000, and RunEndText then
// leaves its advice out.
QString firstJoinedKeyword(const std::vector<std::string>& keywords) {
    for (const std::string& k : keywords) {
        const QString word = QString::fromStdString(k);
        if (word.contains(QChar(kIdeographicSpace))) return word;
    }
    return {};
}

// Code points, not UTF-16 units: a cut never splits a character in two.
QString firstCodePoints(const QString& text, int limit, bool* cut) {
    int units = 0;
    // A high surrogate with a unit after it counts as one point of two units. With limit 2, "a", a
    // surrogate pair and "b" (4 units) go 0, 1, 3: the first 3 units are kept and `cut` is true,
    // as 3 < 4.
    for (int points = 0; units < text.size() && points < limit; ++points)
        units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    *cut = units < text.size();
    return text.left(units);
}

int codePoints(const QString& text) { return static_cast<int>(text.toUcs4().size()); }

// One line: the breaks and tabs a cell may hold would end it.
QString oneLine(QString text) {
    // One character is replaced by one blank, so a text already cut to a number of code points
    // keeps its length.
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return text;
}

QString cellText(const HitLocation& at, int limit) {
    // A text of exactly kHitTextLimit code points gets the ellipsis as well, since it can't be
    // told from one that was cut there. When both cuts apply, one ellipsis stands for both.
    const QString whole = QString::fromStdString(at.text);
    // The run kept the first code points only: what follows is unknown, not absent.
    const bool cutByRun = codePoints(whole) >= static_cast<int>(veskaro::worker::kHitTextLimit);
    bool cut = false;
    const QString shown = limit > 0 ? firstCodePoints(whole, limit, &cut) : whole;
    return shown + (cut || cutByRun ? kEllipsis : QString());
}

// The limit applies to cell texts only; a shape's text goes in whole, in brackets. The switch has
// no default, and a value outside the listed places gives an empty text.
QString place(int lang, const HitLocation& at, int cellTextLimit) {
    const QString address = QString::fromStdString(at.address);
    switch (at.in) {
        case HitPlace::Cell:
            return address + QLatin1Char(' ') + cellText(at, cellTextLimit);
        case HitPlace::Shape:
            return QLatin1Char('[') + QString::fromStdString(at.text) + QLatin1Char(']');
        case HitPlace::Note:
            return (english(lang) ? QStringLiteral("note ") : QStringLiteral("メモ ")) + address;
        case HitPlace::SheetName:
            return english(lang) ? QStringLiteral("sheet name") : QStringLiteral("シート名");
        case HitPlace::FileName:
            return english(lang) ? QStringLiteral("file name") : QStringLiteral("ファイル名");
    }
    return {};
}

QString hiddenMark(int lang) { return english(lang) ? QStringLiteral("(hidden sheet)") : QStringLiteral("（非表示のシート）"); }

// Each place, named by its keyword when there are several.
QStringList places(int lang, const TsearchResult& row, int cellTextLimit) {
    QStringList out;
    for (const HitLocation& at : row.where) {
        const QString text = place(lang, at, cellTextLimit);
        // A single place needs no keyword: "B4 total". With two or more, each reads like "total:
        // B4 total".
        out << (row.where.size() > 1 ? QString::fromStdString(at.keyword) + QStringLiteral(": ") + text : text);
    }
    return out;
}

// "2026-12-18 07:14 UTC": read by a person, and by a screen reader, unlike ISO 8601.
QString walkTime(const std::string& iso) {
    const QString text = QString::fromStdString(iso);
    const QDateTime when = QDateTime::fromString(text, Qt::ISODate);
    // A time that can't be parsed is shown as it came rather than dropped. Seconds are left out,
    // and a time with an offset is converted: 16:14+09:00 reads 07:14 UTC.
    if (!when.isValid()) return text;
    return when.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(" UTC");
}

// An empty list still yields a sentence, so a team index that answered without any folder is told
// apart from one that was not asked. An empty walkCompleted is tested here, before walkTime would
// have to parse it.
QString teamFreshness(int lang, const std::vector<TeamRootWalk>& roots) {
    const bool en = english(lang);
    QString out = en ? QStringLiteral("Team index: ") : QStringLiteral("チームインデックス: ");
    if (roots.empty()) return out + (en ? QStringLiteral("no folder indexed yet") : QStringLiteral("索引済みのフォルダーはまだありません"));
    QStringList each;
    for (const TeamRootWalk& r : roots) {
        const QString root = QString::fromStdString(r.root);
        if (r.walkCompleted.empty())
            each << (en ? root + QStringLiteral(" not walked to its end yet") : root + QStringLiteral(" は巡回の途中です"));
        else
            each << (en ? root + QStringLiteral(" walked ") + walkTime(r.walkCompleted)
                        : root + QStringLiteral(" は ") + walkTime(r.walkCompleted) + QStringLiteral(" に巡回済み"));
    }
    return out + each.join(en ? QStringLiteral("; ") : QStringLiteral("、"));
}

// The stop is set only between two sentences: with `next` empty, `first` comes back without one.
QString sentences(int lang, const QString& first, const QString& next) {
    if (next.isEmpty()) return first;
    return first + (english(lang) ? QStringLiteral(". ") : QStringLiteral("。")) + next;
}

QString teamPrefix(int lang) { return english(lang) ? QStringLiteral("Team index: ") : QStringLiteral("チームインデックス: "); }

}  // namespace

QString RunEndText(int lang, const RunEnd& end) {
    // Said with the counts, before any advice: it tells how they were come by.
    QString source;
    if (end.fromIndex) source = english(lang) ? QStringLiteral(" (from the index)") : QStringLiteral("（インデックスから）");
    // Last, after the advice an empty list may need: it is worth knowing, and
    // nothing to act on.
    const QString team = end.teamAsked ? teamFreshness(lang, end.teamRoots) : QString();
    // Returns before the keyword advice: a run that was stopped may have no rows simply because it
    // had not got to them. It reads like "Cancelled: 3 rows in 1.2 s so far (from the index)".
    if (end.cancelled) {
        return sentences(lang,
                         (english(lang) ? QStringLiteral("Cancelled: ") + rowsAndTime(lang, end.rows, end.seconds) +
                                              " so far"
                                        : QStringLiteral("キャンセルしました（") +
                                              rowsAndTime(lang, end.rows, end.seconds) + "）") +
                             source,
                         team);
    }
    const QString counted = rowsAndTime(lang, end.rows, end.seconds) + source;
    // Looked for only when the list is empty; with rows found, a full-width blank in a keyword is
    // not remarked on.
    const QString joined = end.rows == 0 ? firstJoinedKeyword(end.keywords) : QString();
    if (joined.isEmpty()) return sentences(lang, counted, team);
    // The advice ends with its own full stop, so the team text is appended directly instead of
    // through sentences(), which would add a second one. English needs a blank between them,
    // Japanese none.
    if (english(lang))
        return counted + QStringLiteral(". A full-width blank does not separate keywords: \u201C") + joined +
               QStringLiteral("\u201D is one keyword; separate with an ASCII blank.") +
               (team.isEmpty() ? QString() : QLatin1Char(' ') + team);
    return counted + QStringLiteral("。全角スペースはキーワードの区切りになりません（「") + joined +
           QStringLiteral("」で1つのキーワード）。半角スペースで区切ってください。") + team;
}

QString WhereText(int lang, const TsearchResult& row, int cellTextLimit) {
    QStringList parts = places(lang, row, cellTextLimit);
    // Without places there is no hidden mark either: StatusLine takes the empty text as the sign
    // to say the run's end again.
    if (parts.isEmpty()) return {};
    // Done after the cut to cellTextLimit and before the join, and it covers the keyword in front
    // of a place too.
    for (QString& part : parts) part = oneLine(part);
    QString text = parts.join(QStringLiteral("  |  "));
    if (row.sheetHidden) text += QLatin1Char(' ') + hiddenMark(lang);
    return text;
}

// Limit 0 asks for whole cell texts, and their line breaks stay, so one entry may itself span
// several lines. The hidden mark is an entry of its own here.
QStringList WhereLines(int lang, const TsearchResult& row) {
    QStringList lines = places(lang, row, 0);
    if (!lines.isEmpty() && row.sheetHidden) lines << hiddenMark(lang);
    return lines;
}

QString IndexNoticeText(int lang, const std::string& notice) {
    return (english(lang) ? QStringLiteral("Index: ") : QStringLiteral("インデックス: ")) + QString::fromStdString(notice);
}

QString TeamNoticeText(int lang, const std::string& notice) {
    // libpq's messages run over several lines; the error list shows one a notice.
    const QString line = QString::fromStdString(notice).simplified();
    // These must match the notice word for word, with single blanks, as simplified() has run
    // before. If the wording differs, the notice is not lost but shown whole, in English, behind
    // the prefix.
    static const QString kNotUsed = QStringLiteral("the team index is not used for this search: ");
    static const QString kLocalAnswers = QStringLiteral("; the local index and the files answer");
    static const QString kFilesRead = QStringLiteral("; the files are read");
    const bool local = line.endsWith(kLocalAnswers), files = line.endsWith(kFilesRead);
    if (!line.startsWith(kNotUsed) || !(local || files)) return teamPrefix(lang) + line;
    // The reason is what lies between the opening and the ending. The opening holds no ';' and
    // both endings start with one, so they can't overlap and the length is never negative. "...for
    // this search: timeout; the files are read" leaves "timeout".
    const QString why = line.mid(kNotUsed.size(), line.size() - kNotUsed.size() -
                                                      (local ? kLocalAnswers.size() : kFilesRead.size()));
    if (english(lang))
        return teamPrefix(lang) + QStringLiteral("not used for this search: ") + why +
               (local ? kLocalAnswers : kFilesRead);
    return teamPrefix(lang) + QStringLiteral("この検索には使いません（") + why + QStringLiteral("）。") +
           (local ? QStringLiteral("ローカルのインデックスとファイルから探します") : QStringLiteral("ファイルを読んで探します"));
}

// Takes no connection string, so the password can't end up in the message.
QString TeamPasswordRefusedText(int lang) {
    if (english(lang))
        return teamPrefix(lang) + QStringLiteral(
                                      "not used: the setting \"server\" holds a password, which belongs in ~/.pgpass or "
                                      "PGPASSWORD, not in a settings file");
    return teamPrefix(lang) + QStringLiteral(
                                  "使いません。設定「server」にパスワードが書かれています。パスワードは設定ファイルではなく "
                                  "~/.pgpass か PGPASSWORD に置いてください");
}

// The refused pairs are named as given, separated as in the setting, so that the user can find
// them there.
QString TeamRootsRefusedText(int lang, const QStringList& pairs) {
    const QString named = pairs.join(QStringLiteral("; "));
    if (english(lang))
        return teamPrefix(lang) +
               QStringLiteral("not used: in the setting \"serverRoots\", these are not SERVER_FOLDER=FOLDER with both "
                              "folders absolute: ") +
               named;
    return teamPrefix(lang) +
           QStringLiteral("使いません。設定「serverRoots」の次の組は「サーバーのフォルダー=このコンピューターのフォルダー」"
                          "（どちらも絶対パス）になっていません: ") +
           named;
}

QString HiddenSheetOpenedText(int lang, const std::string& sheet) {
    const QString name = QString::fromStdString(sheet);
    if (english(lang))
        return QStringLiteral("Sheet '") + name + QStringLiteral("' is hidden: the viewer shows another sheet");
    return QStringLiteral("シート「") + name + QStringLiteral("」は非表示です。ビューアには別のシートが表示されます");
}

}  // namespace veskaro::app
