#pragma once
// Line and column of matches, for the preview's line numbers and the quotes' tooltips.
// Each file's line index (LineIndex.h) is kept while the file keeps its size and time, so
// that every later question about the same file reads little. A question that would read
// more than QuickBytes is answered on a worker thread: the newest question cancels the
// one before, and its answer arrives as a queued signal on the locator's thread, so the
// window never waits for a count. A tooltip asks Quick, and where that cannot answer yet
// has the file counted by Prefetch, beside the preview's count, for the next time.

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/Encoding.h"

namespace preview {

class FileLineIndex;

struct LineColumn {
    std::int64_t line = 0;    // 1-based
    std::int64_t column = 0;  // 1-based, in characters of the match's encoding

    bool operator==(const LineColumn&) const = default;
};

// "Línea L, columna C".
QString LineColumnText(const LineColumn& where);

class LineLocator final : public QObject {
    Q_OBJECT
  public:
    // At most this much is read on the calling thread: a millisecond or so.
    static constexpr std::int64_t QuickBytes = std::int64_t{1} << 20;
    // Files whose index is kept; the one used longest ago goes first.
    static constexpr std::size_t MaxFiles = 64;

    explicit LineLocator(QObject* parent = nullptr);
    // Stops a count under way and waits for it.
    ~LineLocator() override;

    // The place of the byte at 0-based `offset` of the file, when the kept index gets
    // there reading at most QuickBytes; nothing otherwise, or when the file cannot be read.
    std::optional<LineColumn> Quick(const QByteArray& path, std::int64_t offset,
                                    engine::Encoding encoding);
    // Counts on a worker thread and answers with Located or Failed, under the returned
    // ticket, unless Cancel or another Locate comes first. Cancels the count before.
    quint64 Locate(const QByteArray& path, std::int64_t offset, engine::Encoding encoding);
    // Stops the count under way; its answer never comes.
    void Cancel();
    // Counts on a worker thread so that Quick answers for this offset afterwards, and says
    // so with Prefetched. The newest prefetch cancels the one before; it never cancels
    // a Locate, nor waits for one.
    void Prefetch(const QByteArray& path, std::int64_t offset, engine::Encoding encoding);
    // Whether a count is under way.
    bool Busy() const;
    // Blocks until no count runs on the worker threads, cancelled ones included:
    // any answer they give is then queued for this object's thread.
    void WaitForWorkers();

  signals:
    void Located(quint64 ticket, preview::LineColumn where);
    // The file could not be read up to the offset.
    void Failed(quint64 ticket);
    // A prefetched place can now be found at once.
    void Prefetched();

  private:
    struct Entry;
    std::shared_ptr<FileLineIndex> IndexFor(const QByteArray& path, engine::Encoding encoding,
                                            std::int64_t size, std::int64_t modifiedNs);
    std::optional<LineColumn> Find(const QByteArray& path, std::int64_t offset,
                                   engine::Encoding encoding, std::int64_t budget,
                                   const std::atomic<bool>* stop);
    // Called by name from the worker: a queued call by method index carries no functor
    // whose last reference the worker could drop while this thread runs it.
    Q_INVOKABLE void Answer(quint64 ticket, bool found, preview::LineColumn where);

    std::mutex mutex_;          // guards entries_
    std::list<Entry> entries_;  // most recently used first
    QThreadPool pool_;
    std::shared_ptr<std::atomic<bool>> stop_;
    std::shared_ptr<std::atomic<bool>> prefetchStop_;
    quint64 ticket_ = 0;
    bool busy_ = false;
};

}  // namespace preview

Q_DECLARE_METATYPE(preview::LineColumn)
