/*
 * Finds the line and column of a byte offset in a file. Find does the work, on the caller's thread
 * within a byte budget for Quick, or on the pool without one for Locate and Prefetch. They share
 * the line indexes in entries_ under the mutex, so what one counts shortens the next search.
 * Locate's result returns as a queued call to Answer, which passes it on only while its ticket is
 * current.
 */
#include "ui/preview/LineLocator.h"

#include <algorithm>

#include "engine/FileStamp.h"
#include "ui/preview/LineIndex.h"

namespace preview {

QString LineColumnText(const LineColumn& where) {
    return QStringLiteral("Línea %1, columna %2").arg(where.line).arg(where.column);
}

// One file's index, valid while the file keeps the size and time it had.
struct LineLocator::Entry {
    QByteArray path;
    NewlineKind kind;
    engine::FileStamp stamp;
    // Shared, so a count under way keeps its index when the entry is dropped or gets a new one.
    std::shared_ptr<FileLineIndex> index;
};

LineLocator::LineLocator(QObject* parent) : QObject(parent) {
    // The queued call to Answer carries a LineColumn, which Qt can only copy into an event if the
    // type is registered.
    qRegisterMetaType<LineColumn>();
    pool_.setMaxThreadCount(2);  // one for Locate, one for Prefetch
}

LineLocator::~LineLocator() {
    // Both flags are set before the wait, as running tasks use this object and would otherwise
    // count to their end first.
    Cancel();
    if (prefetchStop_) {
        prefetchStop_->store(true);
    }
    WaitForWorkers();
}

std::shared_ptr<FileLineIndex> LineLocator::IndexFor(const QByteArray& path,
                                                     engine::Encoding encoding, std::int64_t size,
                                                     std::int64_t modifiedNs) {
    const NewlineKind kind = NewlineKindOf(encoding);
    const engine::FileStamp stamp{size, modifiedNs};
    const std::lock_guard lock(mutex_);
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (entry->path == path && entry->kind == kind) {
            if (entry->stamp != stamp) {  // the file changed: what was counted is void
                entry->stamp = stamp;
                entry->index = std::make_shared<FileLineIndex>(kind);
            }
            // The entry moves to the front, so the back holds the file unused for longest, the one
            // dropped when there are more than MaxFiles.
            entries_.splice(entries_.begin(), entries_, entry);
            return entries_.front().index;
        }
    }
    entries_.push_front({path, kind, stamp, std::make_shared<FileLineIndex>(kind)});
    if (entries_.size() > MaxFiles) {
        entries_.pop_back();
    }
    return entries_.front().index;
}

// budget < 0: no limit.
std::optional<LineColumn> LineLocator::Find(const QByteArray& path, std::int64_t offset,
                                            engine::Encoding encoding, std::int64_t budget,
                                            const std::atomic<bool>* stop) {
    engine::ScanHandle file;
    if (offset < 0 || !file.Open(path.toStdString())) {
        return std::nullopt;
    }
    // Taken from the open handle, so the stamp belongs to the same file the bytes are read from.
    const engine::FileStamp stamp = engine::StampOf(file);
    const std::shared_ptr<FileLineIndex> index =
        IndexFor(path, encoding, stamp.size, stamp.modifiedNs);
    // Refuses before counting starts. With a budget of 1 MiB and checkpoints up to 3 MiB, offset 5
    // MiB costs 2 MiB and gives nothing.
    if (budget >= 0 && index->CostOf(offset) > budget) {
        return std::nullopt;
    }
    const std::optional<LinePlace> place = index->Locate(file, offset, stop);
    // A near checkpoint does not bound the line's length, and the column needs every byte from the
    // line's start, so that stretch is held to the budget too.
    if (!place || (budget >= 0 && offset - place->lineStart > budget)) {
        return std::nullopt;
    }
    std::int64_t lineStart = place->lineStart;
    if (lineStart == 0) {
        unsigned char first[3];
        const std::int64_t got = file.ReadAt(first, sizeof first, 0);
        // Capped at the offset, so a place within the mark gets column 1. After a 3-byte mark,
        // offset 5 with ASCII text has two characters before it and gets column 3.
        lineStart = std::min<std::int64_t>(ByteOrderMarkLength(first, got, encoding), offset);
    }
    const std::optional<std::int64_t> characters =
        CountCharacters(file, encoding, lineStart, offset, stop);
    if (!characters) {
        return std::nullopt;
    }
    return LineColumn{place->line, *characters + 1};
}

std::optional<LineColumn> LineLocator::Quick(const QByteArray& path, std::int64_t offset,
                                             engine::Encoding encoding) {
    return Find(path, offset, encoding, QuickBytes, nullptr);
}

quint64 LineLocator::Locate(const QByteArray& path, std::int64_t offset,
                            engine::Encoding encoding) {
    Cancel();
    const quint64 ticket = ++ticket_;
    busy_ = true;
    // A new flag for each task: clearing a shared one would set a cancelled task going again.
    stop_ = std::make_shared<std::atomic<bool>>(false);
    // The task may outlive a cancel, never the locator: the destructor waits for it.
    pool_.start([this, ticket, stop = stop_, path, offset, encoding] {
        const std::optional<LineColumn> where = Find(path, offset, encoding, -1, stop.get());
        if (!stop->load()) {
            // Called by name, so Answer's parameter types must stay spelled as they are here.
            QMetaObject::invokeMethod(this, "Answer", Qt::QueuedConnection, Q_ARG(quint64, ticket),
                                      Q_ARG(bool, where.has_value()),
                                      Q_ARG(preview::LineColumn, where.value_or(LineColumn{})));
        }
    });
    return ticket;
}

// Leaves a prefetch running; only a newer Prefetch or the destructor stops that.
void LineLocator::Cancel() {
    if (stop_) {
        stop_->store(true);
        stop_.reset();
    }
    ++ticket_;  // an answer already on its way is dropped
    busy_ = false;
}

void LineLocator::Prefetch(const QByteArray& path, std::int64_t offset, engine::Encoding encoding) {
    if (prefetchStop_) {
        prefetchStop_->store(true);
    }
    prefetchStop_ = std::make_shared<std::atomic<bool>>(false);
    pool_.start([this, stop = prefetchStop_, path, offset, encoding] {
        // The place found is thrown away: the gain is the checkpoints left in the index, which
        // remain even if the count is stopped. A failed search is not announced.
        if (Find(path, offset, encoding, -1, stop.get()) && !stop->load()) {
            QMetaObject::invokeMethod(this, "Prefetched", Qt::QueuedConnection);
        }
    });
}

bool LineLocator::Busy() const {
    return busy_;
}

void LineLocator::WaitForWorkers() {
    pool_.waitForDone();
}

void LineLocator::Answer(quint64 ticket, bool found, preview::LineColumn where) {
    if (ticket != ticket_) {
        return;
    }
    // State is cleared before the signals, so a slot connected directly may call Locate at once
    // without its new request being wiped here.
    busy_ = false;
    stop_.reset();
    if (found) {
        emit Located(ticket, where);
    } else {
        emit Failed(ticket);
    }
}

}  // namespace preview
