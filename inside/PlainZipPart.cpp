// PlainZip's reading of one part: its local header checked, then its bytes
// read from their offset, inflated by igzip and checked against the CRC and
// size the directory gives.
#include <algorithm>
#include <cstdio>

#include "inside/PlainZip.h"
#include "inside/ZipBytes.h"

#ifdef TIVOZA_HAVE_ISAL
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#endif

namespace inside {

#ifdef TIVOZA_HAVE_ISAL

namespace {

std::uint32_t Little(std::string_view bytes, std::size_t at, std::size_t count) {
    return static_cast<std::uint32_t>(LittleEndian(bytes, at, count));
}

constexpr std::size_t LocalHeaderBytes = 30;
constexpr std::uint16_t EncryptionFlags = 0x0001 | 0x0040 | 0x2000;
constexpr std::uint16_t SizesAfterData = 0x0008;
constexpr std::size_t InputBytes = 64 * 1024;
// Never shown: a damaged part sends the document to libarchive, which says why.
constexpr const char* Damage = "dañado";

class PlainPart final : public ByteSource {
  public:
    PlainPart(PlainZip& zip, const PlainZip::Entry& entry, BombLimits bomb)
        : zip_(zip), entry_(entry), bomb_(bomb), compressedLeft_(entry.compressedSize) {
        const auto at = static_cast<std::int64_t>(entry.dataOffset);
        if (zip.Source().Seek(at, SEEK_SET) != at) {
            Fail();
        }
        if (entry.method == 8) {
            // Neither is zeroed (87 KiB and 64 KiB a part): igzip's init
            // sets all the state it reads, and the input is written before
            // it is read.
            state_ = std::make_unique_for_overwrite<inflate_state>();
            isal_inflate_init(state_.get());
            state_->crc_flag = ISAL_GZIP_NO_HDR;
            input_ = std::make_unique_for_overwrite<unsigned char[]>(InputBytes);
        }
    }

    std::ptrdiff_t Read(char* into, std::size_t max) override {
        if (!failure_.empty()) {
            return -1;
        }
        if (ended_ || max == 0) {
            return 0;
        }
        max = std::min<std::size_t>(max, std::size_t{1} << 30);
        const std::ptrdiff_t count = state_ ? Inflate(into, max) : Copy(into, max);
        if (count < 0) {
            return Fail();
        }
        produced_ += static_cast<std::uint64_t>(count);
        const std::uint64_t taken = entry_.compressedSize - compressedLeft_;
        const bool bomb = produced_ > bomb_.floor && produced_ / bomb_.ratio > taken;
        if (bomb || produced_ > entry_.size || (ended_ && !Whole())) {
            return Fail();
        }
        return count;
    }

    const std::string& Failure() const override { return failure_; }

  private:
    std::ptrdiff_t Fail() {
        failure_ = Damage;
        zip_.NoteDamage();
        return -1;
    }

    // A stored part's next bytes.
    std::ptrdiff_t Copy(char* into, std::size_t max) {
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(max, compressedLeft_));
        if (wanted == 0) {
            ended_ = true;
            return 0;
        }
        const std::ptrdiff_t count = zip_.Source().Read(into, wanted);
        if (count <= 0) {
            return -1;
        }
        compressedLeft_ -= static_cast<std::uint64_t>(count);
        crc_ = crc32_gzip_refl(crc_, reinterpret_cast<const unsigned char*>(into),
                               static_cast<std::uint64_t>(count));
        return count;
    }

    // A deflated part's next bytes: at least one, or none at its end.
    std::ptrdiff_t Inflate(char* into, std::size_t max) {
        inflate_state& state = *state_;
        state.next_out = reinterpret_cast<std::uint8_t*>(into);
        state.avail_out = static_cast<std::uint32_t>(max);
        while (state.avail_out == max && !ended_) {
            if (state.avail_in == 0 && compressedLeft_ > 0 && !Refill()) {
                return -1;
            }
            // igzip may still hold bytes it inflated before: it is called
            // once more after the last input.
            if (isal_inflate(&state) < 0) {
                return -1;
            }
            ended_ = state.block_state == ISAL_BLOCK_FINISH;
            if (!ended_ && state.avail_out == max && state.avail_in == 0 && compressedLeft_ == 0) {
                return -1;  // the stream goes on past the part's bytes
            }
        }
        crc_ = state.crc;
        return static_cast<std::ptrdiff_t>(max - state.avail_out);
    }

    bool Refill() {
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(InputBytes, compressedLeft_));
        const std::ptrdiff_t count =
            zip_.Source().Read(reinterpret_cast<char*>(input_.get()), wanted);
        if (count <= 0) {
            return false;
        }
        compressedLeft_ -= static_cast<std::uint64_t>(count);
        state_->next_in = input_.get();
        state_->avail_in = static_cast<std::uint32_t>(count);
        return true;
    }

    // At the part's end: all its bytes used, its size and CRC as the
    // directory says.
    bool Whole() const {
        const bool allUsed = compressedLeft_ == 0 && (!state_ || state_->avail_in == 0);
        return allUsed && produced_ == entry_.size && crc_ == entry_.crc;
    }

    PlainZip& zip_;
    const PlainZip::Entry& entry_;
    BombLimits bomb_;
    std::uint64_t compressedLeft_;  // not yet taken from the zip
    std::uint64_t produced_ = 0;
    std::uint32_t crc_ = 0;
    bool ended_ = false;
    std::unique_ptr<inflate_state> state_;  // deflated parts only
    std::unique_ptr<unsigned char[]> input_;
    std::string failure_;
};

}  // namespace

bool PlainZip::CheckLocalHeader(std::size_t index) {
    Entry& entry = entries_[index];
    if (entry.dataOffset != 0) {
        return true;
    }
    const std::string header =
        ReadAt(*source_, entry.headerOffset, LocalHeaderBytes + entry.name.size());
    bool plain = header.size() == LocalHeaderBytes + entry.name.size() &&
                 std::string_view(header).starts_with(std::string_view("PK\x03\x04", 4)) &&
                 Little(header, 26, 2) == entry.name.size() &&
                 std::string_view(header).substr(LocalHeaderBytes) == entry.name;
    if (plain) {
        const std::uint32_t flags = Little(header, 6, 2);
        const bool sizesHere = (flags & SizesAfterData) == 0;
        plain = (flags & EncryptionFlags) == 0 && Little(header, 8, 2) == entry.method &&
                (!sizesHere || (Little(header, 14, 4) == entry.crc &&
                                Little(header, 18, 4) == entry.compressedSize &&
                                Little(header, 22, 4) == entry.size));
    }
    const std::size_t extraLength = plain ? Little(header, 28, 2) : 0;
    const std::uint64_t data =
        entry.headerOffset + LocalHeaderBytes + entry.name.size() + extraLength;
    if (plain && extraLength > 0) {
        const std::string extra = ReadAt(*source_, data - extraLength, extraLength);
        plain = extra.size() == extraLength && PlainExtraFields(extra);
    }
    if (!plain || data + entry.compressedSize > directoryOffset_) {
        damaged_ = true;
        return false;
    }
    entry.dataOffset = data;
    return true;
}

std::unique_ptr<ByteSource> PlainZip::Read(std::size_t index, const BombLimits& bomb) {
    return std::make_unique<PlainPart>(*this, entries_[index], bomb);
}

#else

bool PlainZip::CheckLocalHeader(std::size_t) {
    return false;
}

std::unique_ptr<ByteSource> PlainZip::Read(std::size_t, const BombLimits&) {
    return nullptr;
}

#endif

}  // namespace inside
