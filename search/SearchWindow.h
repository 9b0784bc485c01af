#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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
    };
    Kind kind = Kind::CannotOpen;
    int error = 0;  // the system's error code, 0 where there is none

    bool operator==(const SkipReason&) const = default;
};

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
    // Called once a file's first match is stored.
    virtual void CountFileFound() = 0;
    // A file of the search that was left unread, or read only in part, and
    // why; called in the files' order, after the file's rows.
    virtual void NoteSkipped(const std::string& path, SkipReason reason) = 0;
    // Shows what was written so far and dispatches pending window events.
    virtual void ProcessMessages() = 0;
};

}  // namespace search
