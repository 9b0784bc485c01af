/*
 * Keeps the window's settings in one QSettings INI object, file_, and turns what it finds there
 * into values the program can use. A getter reads its entry, checks it and falls back to a default
 * or to nothing, while most setters write what they are given unchecked. The lists of masks,
 * folders and past searches pass through the same cleaning helpers on reading and on writing, and
 * the Add methods read the cleaned list, put the new entry first and write the whole list back. A
 * setter's change stays in memory until Sync, or until QSettings writes it by itself.
 */
#include "ui/settings/AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QVariant>
#include <algorithm>
#include <array>
#include <functional>

#include "ui/editor/CommandWords.h"
#include "ui/settings/SettingsValues.h"

using settings::ReadBool;
using settings::ReadInt;

namespace {

// A window smaller or larger than this was not a window anyone used.
constexpr int kMinWindowSide = 100;
constexpr int kMaxWindowSide = 100000;
// Pixels of the window's top edge, and of its height, that must lie on one screen for
// the user to reach and move it.
constexpr int kGrip = 48;
// A stored column width outside these two bounds reads as 0, which stands for no width kept.
constexpr int kMinColumnWidth = 8;
constexpr int kMaxColumnWidth = 20000;
constexpr int kMaxSplitterPart = 100000;
constexpr qsizetype kMaxTextSetting = 32767;

// These keys are the file's format: after a key is renamed, values saved under the old name are no
// longer read and the defaults come back.
const QString kGeometry = QStringLiteral("window/geometry");
const QString kMaximized = QStringLiteral("window/maximized");
// A prefix, not a whole key: the splitter's name is appended to it, so each splitter needs a name
// of its own.
const QString kSplitters = QStringLiteral("window/splitters/");
const QString kColumns = QStringLiteral("results/columns");
const QString kPattern = QStringLiteral("search/pattern");
const QString kRadius = QStringLiteral("search/radius");
const QString kClearsTable = QStringLiteral("search/clear");
const QString kPreviewShown = QStringLiteral("preview/shown");
const QString kSearchTexts = QStringLiteral("search/texts");
const QString kSearchTextKinds = QStringLiteral("search/textKinds");
const QString kFilter = QStringLiteral("files/filter");
const QString kTypedMasks = QStringLiteral("files/typedMasks");
const QString kExclusions = QStringLiteral("files/exclusions");
const QString kMinSize = QStringLiteral("files/minSize");
const QString kMaxSize = QStringLiteral("files/maxSize");
const QString kModifiedFrom = QStringLiteral("files/modifiedFrom");
const QString kModifiedTo = QStringLiteral("files/modifiedTo");
const QString kRecentFolders = QStringLiteral("folders/recent");
const QString kLastFolder = QStringLiteral("folders/last");
const QString kEditorCommand = QStringLiteral("editor/command");

// The keys are spelled out rather than built from the enumerators' numbers, so SearchOption can be
// reordered without changing what a saved file means. A new option needs its own case here, or it
// ends up with the empty key below.
QString OptionKey(SearchOption option) {
    switch (option) {
        case SearchOption::Subfolders:
            return QStringLiteral("options/subfolders");
        case SearchOption::IgnoreCase:
            return QStringLiteral("options/ignoreCase");
        case SearchOption::WholeWords:
            return QStringLiteral("options/wholeWords");
        case SearchOption::AllEncodings:
            return QStringLiteral("options/allEncodings");
        case SearchOption::SkipBinary:
            return QStringLiteral("options/skipBinary");
        case SearchOption::Inside:
            return QStringLiteral("options/inside");
        case SearchOption::SkipHidden:
            return QStringLiteral("options/skipHidden");
        case SearchOption::Preview:
            return QStringLiteral("options/preview");
    }
    return QString();
}

// Read in both directions, by PatternKindName and PatternKindNamed. The names are stored in the
// file, so a changed name makes the entries saved under the old one read as Literal.
constexpr std::array<std::pair<PatternKind, const char16_t*>, 3> kPatternNames = {{
    {PatternKind::Literal, u"literal"},
    {PatternKind::Regex, u"regex"},
    {PatternKind::Bytes, u"hex"},
}};

bool IsAbsolute(const QByteArray& path) {
#ifdef Q_OS_WIN
    // The size is tested first because path[1] and path[2] must exist. "C:\" passes; "C:" and
    // "C:docs" do not, since they depend on the drive's current folder. Two leading backslashes
    // are a network path.
    return (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
           path.startsWith("\\\\");
#else
    return path.startsWith('/');
#endif
}

// A QByteArray can hold a NUL, but a system call would take the path as ending there and open
// another folder, so such a path is refused.
bool IsFolderPath(const QByteArray& path) {
    return IsAbsolute(path) && !path.contains('\0');
}

// `value` first, once (as `same` tells), then the others, at most `max` in all.
template <typename T, typename Same>
QList<T> PutFirst(QList<T> list, const T& value, qsizetype max, Same same) {
    // Removing before prepending makes a value already listed move to the front instead of growing
    // the list. With max 3, adding c to a, b, c gives c, a, b and loses nothing; adding d gives d,
    // a, b.
    list.removeIf([&](const T& other) { return same(other, value); });
    list.prepend(value);
    if (list.size() > max) {
        list.resize(max);
    }
    return list;
}

// Each kept once, in order, without those `unfit` leaves out, at most `max`.
template <typename T, typename Unfit>
QList<T> Cleaned(const QList<T>& list, qsizetype max, Unfit unfit) {
    QList<T> kept;
    for (const T& value : list) {
        // Unfit and repeated values do not count towards max: of twelve entries with two unfit,
        // the other ten all fit in a list of ten. In a newest-first list the copy kept is the
        // newest.
        if (!unfit(value) && !kept.contains(value) && kept.size() < max) {
            kept.append(value);
        }
    }
    return kept;
}

// One screen must show enough of both the top edge and the height. An 800-pixel-wide window at x =
// -760, on a screen starting at 0, shows 40 pixels of its top edge and fails; at x = -752 it shows
// 48 and passes. A window whose top edge lies above the screen fails however much of the rest
// shows, and with no screens the answer is false.
bool OnAScreen(const QRect& window, const QList<QRect>& screens) {
    const QRect topEdge(window.left(), window.top(), window.width(), 1);
    return std::any_of(screens.begin(), screens.end(), [&](const QRect& screen) {
        const QRect shown = window.intersected(screen);
        return topEdge.intersected(screen).width() >= std::min(kGrip, window.width()) &&
               shown.height() >= std::min(kGrip, window.height());
    });
}

// Exactly MaxRememberedTextLength characters still fit. Text made of spaces alone is a valid
// search, unlike a list of masks.
bool UnfitSearchText(const QString& text) {
    return text.isEmpty() || text.size() > AppSettings::MaxRememberedTextLength;
}

// Each text once, with the kind it was first listed with, at most MaxSearchTexts.
QList<PastSearch> CleanedSearches(const QList<PastSearch>& searches) {
    QList<PastSearch> kept;
    for (const PastSearch& search : searches) {
        // Compared by text alone, where PastSearch's own == would also compare the kind and let
        // one text in twice, as literal and as regex.
        const bool listed = std::any_of(kept.begin(), kept.end(), [&](const PastSearch& other) {
            return other.text == search.text;
        });
        if (!UnfitSearchText(search.text) && !listed && kept.size() < AppSettings::MaxSearchTexts) {
            kept.append(search);
        }
    }
    return kept;
}

// Trimmed only for the test; an accepted list keeps its outer spaces.
bool UnfitMasks(const QString& masks) {
    return masks.trimmed().isEmpty() || masks.size() > kMaxTextSetting;
}

}  // namespace

QString PatternKindName(PatternKind kind) {
    for (const auto& [known, name] : kPatternNames) {
        if (known == kind) {
            return QString::fromUtf16(name);
        }
    }
    return QString();
}

// The match is exact, case included: "Regex" gives nothing, which the readers here turn into
// Literal.
std::optional<PatternKind> PatternKindNamed(const QString& name) {
    for (const auto& [kind, known] : kPatternNames) {
        if (name == QStringView(known)) {
            return kind;
        }
    }
    return std::nullopt;
}

QString AppSettings::DefaultFile() {
    const QString chosen = qEnvironmentVariable(FileVariable);
    // A variable set to an empty value counts as not set. A name given this way is used even if no
    // such file exists yet.
    if (!chosen.isEmpty()) {
        return chosen;
    }
#ifdef Q_OS_WIN
    // Portable use: a tivoza.ini beside the program, where one was put, keeps the
    // settings with the program.
    const QString portable = QCoreApplication::applicationDirPath() + QStringLiteral("/tivoza.ini");
    if (QFileInfo::exists(portable)) {
        return portable;
    }
#endif
    // The generic location has no organization or application name in it, so the program's folder
    // is added here.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/tivoza/tivoza.conf");
}

// The format is given so that Windows uses an INI file too; the native format there would take the
// name as a registry path.
AppSettings::AppSettings(const QString& file) : file_(file, QSettings::IniFormat) {}

QSettings::Status AppSettings::Sync() {
    file_.sync();
    return file_.status();
}

// With the keys gone, each getter falls back to its own default. This also empties the recent
// folders and past searches.
void AppSettings::Reset() {
    file_.clear();
}

std::optional<WindowPlacement> AppSettings::Placement(const QList<QRect>& screens) const {
    const std::optional<QRect> normal = settings::ReadRect(file_, kGeometry);
    if (!normal || normal->width() < kMinWindowSide || normal->height() < kMinWindowSide ||
        normal->width() > kMaxWindowSide || normal->height() > kMaxWindowSide ||
        !OnAScreen(*normal, screens)) {
        // The maximized flag goes with the geometry: when the rectangle is refused, the flag is
        // not looked at.
        return std::nullopt;
    }
    return WindowPlacement{*normal, ReadBool(file_, kMaximized).value_or(false)};
}

// Stored without checks, since the screens may be different by the time Placement reads it back.
void AppSettings::SetPlacement(const WindowPlacement& placement) {
    file_.setValue(kGeometry, placement.normal);
    file_.setValue(kMaximized, placement.maximized);
}

QList<int> AppSettings::SplitterSizes(const QString& splitter, int parts) const {
    const QList<std::optional<int>> kept = settings::ReadIntList(file_, kSplitters + splitter);
    QList<int> sizes;
    for (const std::optional<int>& size : kept) {
        if (!size || *size < 0 || *size > kMaxSplitterPart) {
            // One bad size discards the whole list, because the parts share one length and mean
            // little apart. ColumnWidths, in contrast, drops only the bad entry.
            return {};
        }
        sizes.append(*size);
    }
    // A single zero is accepted, as for a collapsed part, but all zeros would leave nothing
    // showing.
    if (sizes.size() != parts ||
        std::all_of(sizes.begin(), sizes.end(), [](int size) { return size == 0; })) {
        return {};
    }
    return sizes;
}

void AppSettings::SetSplitterSizes(const QString& splitter, const QList<int>& sizes) {
    settings::WriteIntList(file_, kSplitters + splitter, sizes);
}

// Widths go by position. Stored widths 120, 5, 300 give 120, 0, 300, 0: the 5 is below the minimum
// and the fourth is missing. Entries past ColumnCount are ignored.
QList<int> AppSettings::ColumnWidths() const {
    QList<int> widths(ColumnCount, 0);
    const QList<std::optional<int>> kept = settings::ReadIntList(file_, kColumns);
    for (qsizetype i = 0; i < std::min<qsizetype>(kept.size(), ColumnCount); ++i) {
        if (kept[i] && *kept[i] >= kMinColumnWidth && *kept[i] <= kMaxColumnWidth) {
            widths[i] = *kept[i];
        }
    }
    return widths;
}

void AppSettings::SetColumnWidths(const QList<int>& widths) {
    settings::WriteIntList(file_, kColumns, widths);
}

bool AppSettings::Option(SearchOption option) const {
    return ReadBool(file_, OptionKey(option)).value_or(DefaultOption(option));
}

void AppSettings::SetOption(SearchOption option, bool on) {
    file_.setValue(OptionKey(option), on);
}

PatternKind AppSettings::Pattern() const {
    return PatternKindNamed(file_.value(kPattern).toString()).value_or(PatternKind::Literal);
}

void AppSettings::SetPattern(PatternKind kind) {
    file_.setValue(kPattern, PatternKindName(kind));
}

// SetRadius writes any number as given; the bounds are applied here, at reading.
int AppSettings::Radius() const {
    return ReadInt(file_, kRadius, MinRadius, MaxRadius).value_or(MinRadius);
}

void AppSettings::SetRadius(int radius) {
    file_.setValue(kRadius, radius);
}

bool AppSettings::ClearsTable() const {
    return ReadBool(file_, kClearsTable).value_or(true);
}

void AppSettings::SetClearsTable(bool clears) {
    file_.setValue(kClearsTable, clears);
}

bool AppSettings::PreviewShown() const {
    return ReadBool(file_, kPreviewShown).value_or(false);
}

void AppSettings::SetPreviewShown(bool shown) {
    file_.setValue(kPreviewShown, shown);
}

QString AppSettings::Filter() const {
    const std::optional<QString> filter = settings::ReadString(file_, kFilter, kMaxTextSetting);
    // A blank filter counts as none; any other text is returned untrimmed.
    return filter && !filter->trimmed().isEmpty() ? *filter : QStringLiteral("Todos");
}

void AppSettings::SetFilter(const QString& filter) {
    file_.setValue(kFilter, filter);
}

QStringList AppSettings::TypedMasks() const {
    return Cleaned(settings::ReadStringList(file_, kTypedMasks).value_or(QStringList{}),
                   MaxTypedMasks, UnfitMasks);
}

void AppSettings::SetTypedMasks(const QStringList& lists) {
    file_.setValue(kTypedMasks, Cleaned(lists, MaxTypedMasks, UnfitMasks));
}

QString AppSettings::Exclusions() const {
    return settings::ReadString(file_, kExclusions, kMaxTextSetting).value_or(QString());
}

void AppSettings::SetExclusions(const QString& exclusions) {
    file_.setValue(kExclusions, exclusions);
}

namespace {

// Only a whole decimal number that fits in 64 bits is a bound: "1.5", "-5" or a missing key give
// nothing, while "0" is a real bound of zero.
std::optional<qint64> ReadSize(const QSettings& file, const QString& key) {
    bool number = false;
    const qint64 size = file.value(key).toString().toLongLong(&number);
    return number && size >= 0 ? std::optional<qint64>(size) : std::nullopt;
}

// A missing or impossible day, such as 30 February, gives an invalid QDate, which SetLimits in
// turn treats as no bound.
QDate ReadDay(const QSettings& file, const QString& key) {
    return QDate::fromString(file.value(key).toString(), Qt::ISODate);
}

// A bound that is not set leaves no key behind.
template <typename Value>
void WriteBound(QSettings& file, const QString& key, bool set, const Value& value) {
    if (set) {
        file.setValue(key, value);
    } else {
        file.remove(key);
    }
}

}  // namespace

SizeDateLimits AppSettings::Limits() const {
    return {ReadSize(file_, kMinSize), ReadSize(file_, kMaxSize), ReadDay(file_, kModifiedFrom),
            ReadDay(file_, kModifiedTo)};
}

void AppSettings::SetLimits(const SizeDateLimits& limits) {
    // The value_or(0) only supplies an argument when there is no bound: WriteBound then removes
    // the key and the 0 is not written.
    WriteBound(file_, kMinSize, limits.minSize.has_value(),
               QString::number(limits.minSize.value_or(0)));
    WriteBound(file_, kMaxSize, limits.maxSize.has_value(),
               QString::number(limits.maxSize.value_or(0)));
    WriteBound(file_, kModifiedFrom, limits.from.isValid(), limits.from.toString(Qt::ISODate));
    WriteBound(file_, kModifiedTo, limits.to.isValid(), limits.to.toString(Qt::ISODate));
}

// Paths are compared byte for byte, so "/a" and "/a/" are two entries. A path in another
// platform's form is dropped, as IsFolderPath does not take it for absolute.
QList<QByteArray> AppSettings::RecentFolders() const {
    return Cleaned(settings::ReadByteArrayList(file_, kRecentFolders).value_or(QList<QByteArray>{}),
                   MaxRecentFolders, [](const QByteArray& path) { return !IsFolderPath(path); });
}

void AppSettings::AddRecentFolder(const QByteArray& folder) {
    if (!IsFolderPath(folder)) {
        return;
    }
    // Starting from the checked list means that unfit entries already in the file disappear with
    // this write.
    settings::WriteByteArrayList(
        file_, kRecentFolders,
        PutFirst(RecentFolders(), folder, MaxRecentFolders, std::equal_to<QByteArray>()));
}

void AppSettings::SetRecentFolders(const QList<QByteArray>& folders) {
    settings::WriteByteArrayList(file_, kRecentFolders,
                                 Cleaned(folders, MaxRecentFolders, [](const QByteArray& path) {
                                     return !IsFolderPath(path);
                                 }));
}

QByteArray AppSettings::LastFolder() const {
    const QVariant value = file_.value(kLastFolder);
    // Only a value stored as bytes is accepted. A plain string, as a hand-typed entry reads, would
    // have to be encoded again and might not name the same folder.
    const QByteArray folder = value.typeId() == QMetaType::QByteArray ? value.toByteArray() : "";
    return IsFolderPath(folder) ? folder : QByteArray();
}

void AppSettings::SetLastFolder(const QByteArray& folder) {
    file_.setValue(kLastFolder, folder);
}

std::optional<QString> AppSettings::EditorCommandText() const {
    std::optional<QString> command = settings::ReadString(file_, kEditorCommand, kMaxTextSetting);
    // The split is only a test; the caller gets the text as stored, not its words.
    if (command && !SplitCommandWords(*command).Ok()) {
        return std::nullopt;
    }
    return command;
}

void AppSettings::SetEditorCommandText(const QString& command) {
    file_.setValue(kEditorCommand, command);
}

QList<PastSearch> AppSettings::PastSearches() const {
    const QStringList texts = settings::ReadStringList(file_, kSearchTexts).value_or(QStringList{});
    const QStringList kinds =
        settings::ReadStringList(file_, kSearchTextKinds).value_or(QStringList{});
    QList<PastSearch> searches;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const PatternKind kind = i < kinds.size()
                                     ? PatternKindNamed(kinds[i]).value_or(PatternKind::Literal)
                                     : PatternKind::Literal;
        searches.append({texts[i], kind});
    }
    // Cleaning comes after the pairing, because dropping a text first would shift the positions.
    // With texts "a", "", "b" and kinds "regex", "hex", "b" has no kind and becomes Literal;
    // cleaned first, it would have taken "hex".
    return CleanedSearches(searches);
}

QStringList AppSettings::SearchTexts() const {
    QStringList texts;
    for (const PastSearch& search : PastSearches()) {
        texts.append(search.text);
    }
    return texts;
}

void AppSettings::AddSearchText(const QString& text, PatternKind kind) {
    if (UnfitSearchText(text)) {
        return;
    }
    QList<PastSearch> searches = PastSearches();
    // The new entry must come first, since the cleaning in SetPastSearches keeps the first of two
    // equal texts. Searching "foo" as regex after searching it as literal thus leaves one entry,
    // regex, and in a full list of 20 a new text pushes out the oldest.
    searches.prepend({text, kind});
    SetPastSearches(searches);
}

void AppSettings::SetPastSearches(const QList<PastSearch>& searches) {
    QStringList texts;
    QStringList kinds;
    // Both lists are built from the same cleaned searches and written together, so that a text and
    // its kind keep the same position.
    for (const PastSearch& search : CleanedSearches(searches)) {
        texts.append(search.text);
        kinds.append(PatternKindName(search.kind));
    }
    file_.setValue(kSearchTexts, texts);
    file_.setValue(kSearchTextKinds, kinds);
}

// Replaces the whole list, so kinds remembered for these texts are lost.
void AppSettings::SetSearchTexts(const QStringList& texts) {
    QList<PastSearch> searches;
    for (const QString& text : texts) {
        searches.append({text, PatternKind::Literal});
    }
    SetPastSearches(searches);
}
