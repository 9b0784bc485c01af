#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Encoding.h"
#include "engine/Engine.h"
#include "engine/FileStamp.h"

namespace search {

// Why a file was left unread, or read only in part.
struct SkipReason {
    enum class Kind : std::uint8_t {
        VirtualFileSystem,  // on proc, sysfs, ...: never read
        CannotOpen,         // the system refused, or the file was gone
        ReadFailed,         // a read failed: the rows before it stay
        PartlySearched,     // a regular expression ran into PCRE2's limits at
                            // some positions; the search went on past them
        CannotEnter,        // a folder of the walk that could not be opened or read
        MatchesCut,         // a regular expression's match may have run on past
                            // the 64 KiB a match holds at most, and was cut there
        Inside,             // a place inside an archive or a document: the reason
                            // comes as text (NoteUnreadInside)
    };
    Kind kind = Kind::CannotOpen;
    int error = 0;  // the system's error code, 0 where there is none

    bool operator==(const SkipReason&) const = default;
};

// Where a block of rows lies inside a file searched inside (SearchPlan::inside):
// in a member of an archive, whose path has one component per container below
// the file, outermost first (in a.zip, b.tar.gz's c/d.txt is {"b.tar.gz",
// "c/d.txt"}); or in the text a document's reader sees (`text`), the
// document being the file itself or its last member. Positions are 1-based
// bytes of the member's uncompressed bytes, or of the extracted UTF-8 text.
struct Inner {
    std::vector<std::string> member{};
    bool text = false;
    bool pdf = false;  // the text of a PDF: its places are pages

    bool operator==(const Inner&) const = default;
};

// Where a match of a document's text lies, as a reader would say it
// ("página 3", "hoja Ventas, celda B7"); `page` is a PDF's 1-based page, 0
// for other documents.
struct TextPlace {
    std::string where{};
    std::uint32_t page = 0;
};

// The path as the window shows it: the file, then each member after " › "
// (a space, U+203A, a space).
std::string InnerPath(std::string_view path, const std::vector<std::string>& member);
inline constexpr std::string_view MemberSeparator = " \u203A ";

// What the file search writes into: the rows it finds, the places it could
// not read, its progress. The search asks the window for nothing; what to look
// for comes with its plan (SearchPlan). Texts are raw bytes: paths as the file
// system spells them, quotes as read from the file. The window decides how to
// show them. Every call comes from the thread that runs the search's command
// loop; the threads that scan the files never call the window.
class SearchWindow {
  public:
    virtual ~SearchWindow() = default;

    virtual void SetStatusText(const std::string& text) = 0;
    // Opens the block of rows of a file that has just yielded its first match:
    // its size then, and its stamp as the worker that scanned it saw it
    // (unknown where the system could not tell). Both return false, having
    // stored nothing, when the results can take no more; the search then
    // stops.
    virtual bool OpenFileBlock(const std::string& path, std::int64_t size,
                               const engine::FileStamp& stamp) = 0;
    // The quote is as BuildQuote made it; shape says where its brackets are.
    virtual bool AddMatch(std::int64_t position, std::string_view quote, engine::QuoteShape shape,
                          engine::Encoding encoding) = 0;
    // Matches of the same file in order, their quotes in `quotes`, as AddMatch
    // takes them one by one; returns how many were stored, fewer than all
    // once the results can take no more. A window that stores many rows
    // takes them at once.
    virtual std::size_t AddMatches(std::span<const engine::QuotedMatch> matches,
                                   std::string_view quotes) {
        std::size_t added = 0;
        for (const engine::QuotedMatch& match : matches) {
            if (!AddMatch(match.position, quotes.substr(match.quoteAt, match.quoteSize),
                          match.shape, match.encoding)) {
                break;
            }
            ++added;
        }
        return added;
    }
    // As OpenFileBlock, for rows that lie inside the file (Inner): a file
    // searched inside opens a block for each member or text with matches,
    // in order. `size` is the member's uncompressed size where known (0
    // where not), or the document's. A window that shows no members sees
    // them as files named by InnerPath.
    virtual bool OpenInnerBlock(const std::string& path, const Inner& inner, std::int64_t size,
                                const engine::FileStamp& stamp) {
        return OpenFileBlock(InnerPath(path, inner.member), size, stamp);
    }
    // Where the rows just added lie in their document, one place a row;
    // called only for a block of text.
    virtual void SetMatchPlaces(std::span<const TextPlace> /*places*/) {}
    // A place inside the file left unread, or the file itself where it looked
    // like an archive or a document and proved none (`member` empty): the
    // reason in Spanish. Called after the rows found before it.
    virtual void NoteUnreadInside(const std::string& path, const std::vector<std::string>& member,
                                  const std::string& /*reason*/) {
        NoteSkipped(InnerPath(path, member), SkipReason{SkipReason::Kind::Inside, 0});
    }
    // Called once a file's first match is stored.
    virtual void CountFileFound() = 0;
    // A file of the search that was left unread, or read only in part, and
    // why; called in the files' order, after the file's rows.
    virtual void NoteSkipped(const std::string& path, SkipReason reason) = 0;
    // Shows what was written so far and dispatches pending window events.
    virtual void ProcessMessages() = 0;
};

}  // namespace search
