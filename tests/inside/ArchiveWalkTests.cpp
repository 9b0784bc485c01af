/*
 * Checks what an ArchiveWalk reports for archives built in memory: the members of each layout,
 * nesting, limits, encryption, damage, false containers and ranges of zip entries. WalkAll drives
 * a walk to its end and gathers the results in a Walked, whose maps are keyed by the path's
 * components joined with " > ". Many tests compare those maps whole, so an extra member fails as
 * surely as a missing one. Long contents pass through Shown on both sides of a comparison.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ArchiveBuilder.h"
#include "inside/ArchiveErrors.h"
#include "inside/ArchiveWalk.h"
#include "inside/ZipDirectory.h"

namespace inside {
namespace {

using testing::BuildArchive;
using testing::Compress;
using testing::Layout;
using testing::MemberFile;
using testing::NoiseBytes;

// Joins one component per container level: {"b.tar.gz", "c/d.txt"} gives "b.tar.gz > c/d.txt".
// Slashes inside a member's own path stay as they are, so levels and directories can be told
// apart.
std::string Joined(const std::vector<std::string>& path) {
    std::string joined;
    for (const std::string& part : path) {
        joined += (joined.empty() ? "" : " > ") + part;
    }
    return joined;
}

// A member's bytes as a comparison shows them: short ones whole, long ones
// by their size and a hash, so that a failure prints a line, not a megabyte.
std::string Shown(const std::string& bytes) {
    if (bytes.size() <= 64) {
        return bytes;
    }
    // std::hash need only agree within one run of the program, which is enough because both sides
    // of a comparison are computed in the same run.
    return std::to_string(bytes.size()) + " bytes, hash " +
           std::to_string(std::hash<std::string>{}(bytes));
}

// Everything a walk reports, in its order.
struct Walked {
    std::map<std::string, std::string> members;  // joined path -> bytes
    // A member whose read ends in an error goes here and not in `members`, even when part of its
    // bytes had already come.
    std::map<std::string, std::string> readFailures;
    std::map<std::string, std::string> notContainers;
    // A vector and not a map, so that the order and any repeated path show in a comparison.
    std::vector<std::pair<std::string, std::string>> skipped;
    std::string notContainer;  // the outermost file's reason
    // Holds just the members whose size the walk could give.
    std::map<std::string, std::uint64_t> sizes;
};

// Calls Next until End and reads each member to its end before asking for the next. The default
// piece of 7000 bytes is no multiple of the usual block sizes, so reads cross block edges: a
// member of 307200 bytes takes at least 44 of them.
Walked WalkAll(const std::string& bytes, const std::string& name, WalkLimits limits = {},
               std::size_t readPiece = 7000) {
    const Recognition kind = Recognise(bytes, name, bytes.size());
    ArchiveWalk walk(std::make_unique<MemorySource>(bytes), name, kind, limits);
    Walked walked;
    std::vector<char> piece(readPiece);
    for (;;) {
        const ArchiveWalk::Step step = walk.Next();
        if (step == ArchiveWalk::Step::End) {
            return walked;
        }
        if (step == ArchiveWalk::Step::NotContainer) {
            // This step does not finish the walk; the loop keeps asking until End.
            walked.notContainer = walk.Skipped().reason;
            continue;
        }
        if (step == ArchiveWalk::Step::Skipped) {
            walked.skipped.emplace_back(Joined(walk.Skipped().path), walk.Skipped().reason);
            continue;
        }
        const std::string path = Joined(walk.MemberPath());
        // A member that looked like a container and was none carries a reason, yet its bytes are
        // still read below like those of a plain file.
        if (!walk.NotContainerReason().empty()) {
            walked.notContainers[path] = walk.NotContainerReason();
        }
        if (walk.MemberSize()) {
            walked.sizes[path] = *walk.MemberSize();
        }
        std::string content;
        std::ptrdiff_t count;
        // Read gives the number of bytes, 0 at the member's end and a negative number on failure,
        // so the last value of `count` tells the two endings apart.
        while ((count = walk.Read(piece.data(), piece.size())) > 0) {
            content.append(piece.data(), static_cast<std::size_t>(count));
        }
        if (count < 0) {
            walked.readFailures[path] = walk.ReadFailure();
        } else {
            walked.members[path] = Shown(content);
        }
    }
}

// Built once, on first use. The members cover plain text, a path with a directory, a non-ASCII
// name with no content, and noise that hardly compresses.
const std::vector<MemberFile>& SampleMembers() {
    static const std::vector<MemberFile> members{
        {"uno.txt", "hola, mundo\n"},
        {"dir/dos.txt", "adiós \xC3\xB1"},
        {"vacío.txt", ""},
        // Larger than libarchive's blocks and the walk's reads.
        {"grande.bin", NoiseBytes(300 * 1024, 7)},
    };
    return members;
}

// Puts the expected members through Shown as WalkAll does, so the two maps can be compared
// directly. A repeated path would keep only its last content.
std::map<std::string, std::string> AsMap(const std::vector<MemberFile>& members) {
    std::map<std::string, std::string> map;
    for (const MemberFile& member : members) {
        map[member.path] = Shown(member.bytes);
    }
    return map;
}

TEST(ArchiveWalk, ReadsEveryMemberOfEachLayout) {
    const struct {
        Layout layout;
        const char* name;
    } layouts[] = {
        {Layout::ZipStored, "a.zip"},  {Layout::ZipDeflated, "a.zip"}, {Layout::SevenZip, "a.7z"},
        {Layout::TarGzip, "a.tar.gz"}, {Layout::TarXz, "a.tar.xz"},    {Layout::TarBzip2, "a.tbz2"},
        {Layout::Cpio, "a.cpio"},
    };
    for (const auto& layout : layouts) {
        const Walked walked = WalkAll(BuildArchive(layout.layout, SampleMembers()), layout.name);
        EXPECT_EQ(walked.notContainer, "") << layout.name;
        EXPECT_EQ(walked.members, AsMap(SampleMembers())) << layout.name;
        EXPECT_TRUE(walked.skipped.empty()) << layout.name;
        EXPECT_TRUE(walked.readFailures.empty()) << layout.name;
        // at() throws when the walk gave no size, so this also demands that each layout reports
        // one.
        EXPECT_EQ(walked.sizes.at("grande.bin"), 300u * 1024) << layout.name;
    }
}

TEST(ArchiveWalk, SingleCompressedFileHoldsOneMemberNamedWithoutItsSuffix) {
    // The short tail after the noise changes the size and the hash if the end of the stream is
    // lost.
    const std::string text = NoiseBytes(100 * 1024, 3) + "fin";
    const struct {
        const char* filter;
        const char* name;
        const char* member;
    } cases[] = {{"gzip", "log.1.gz", "log.1"}, {"bzip2", "a.BZ2", "a"},
                 {"xz", "notas.xz", "notas"},   {"zstd", "b.zst", "b"},
                 {"lz4", "c.lz4", "c"},         {"gzip", "raro", "raro"}};
    // Only the last suffix goes, so log.1.gz holds log.1; case does not matter, so a.BZ2 holds a;
    // and a name without a known suffix, raro, is kept whole.
    for (const auto& c : cases) {
        const Walked walked = WalkAll(Compress(c.filter, text), c.name);
        EXPECT_EQ(walked.members, (std::map<std::string, std::string>{{c.member, Shown(text)}}))
            << c.name;
    }
}

TEST(ArchiveWalk, OpensNestedContainersWithOneComponentPerLevel) {
    const std::string inner = BuildArchive(Layout::TarGzip, {{"c/d.txt", "profundo"}});
    const std::string seven = BuildArchive(Layout::SevenZip, {{"s.txt", "siete"}});
    const std::string zip = BuildArchive(Layout::ZipStored, {{"z.txt", "zeta"}});
    const std::vector<MemberFile> members{
        {"b.tar.gz", inner}, {"log.1.gz", Compress("gzip", "línea")},
        {"x.tgz", inner},    {"s.7z", seven},
        {"z.zip", zip},      {"llano.txt", "llano"},
    };
    // The tar under a gzip is no level of its own: b.tar.gz leads straight to c/d.txt, while
    // log.1.gz, which holds no tar, leads to log.1.
    const std::map<std::string, std::string> expected{
        {"b.tar.gz > c/d.txt", "profundo"}, {"log.1.gz > log.1", "línea"},
        {"x.tgz > c/d.txt", "profundo"},    {"s.7z > s.txt", "siete"},
        {"z.zip > z.txt", "zeta"},          {"llano.txt", "llano"},
    };
    for (Layout layout : {Layout::ZipDeflated, Layout::SevenZip, Layout::TarXz}) {
        // The name "a" has no suffix, so the outer container must be recognised by its content.
        const Walked walked = WalkAll(BuildArchive(layout, members), "a");
        EXPECT_EQ(walked.members, expected) << static_cast<int>(layout);
        EXPECT_TRUE(walked.skipped.empty()) << static_cast<int>(layout);
    }
}

// a.zip > l2.zip > l3.zip > l4.zip holds a file and l5.zip, one level too deep.
TEST(ArchiveWalk, StopsNestingPastTheDepthLimit) {
    // Built from the inside out, each line wrapping the bytes of the one before. f4.txt lies in
    // the fourth container and is read; the fifth is reported and not opened, so f5.txt shows up
    // nowhere.
    std::string level = BuildArchive(Layout::ZipDeflated, {{"f5.txt", "cinco"}});
    level = BuildArchive(Layout::ZipDeflated, {{"f4.txt", "cuatro"}, {"l5.zip", level}});
    level = BuildArchive(Layout::ZipDeflated, {{"l4.zip", level}});
    level = BuildArchive(Layout::ZipStored, {{"l3.zip", level}});
    const std::string outer = BuildArchive(Layout::ZipDeflated, {{"l2.zip", level}});
    const Walked walked = WalkAll(outer, "a.zip");
    EXPECT_EQ(
        walked.members,
        (std::map<std::string, std::string>{{"l2.zip > l3.zip > l4.zip > f4.txt", "cuatro"}}));
    ASSERT_EQ(walked.skipped.size(), 1u);
    EXPECT_EQ(walked.skipped[0].first, "l2.zip > l3.zip > l4.zip > l5.zip");
    EXPECT_EQ(walked.skipped[0].second, ReasonTooDeep);
}

// The limits are scaled down so that a bomb costs a few MiB: the rule is the
// same (both the ratio and the floor must be passed).
TEST(ArchiveWalk, StopsADecompressionBombAndGoesOnWhereItCan) {
    // The ratio is 100 and the floor 1 MiB. Deflate shrinks zeros about a thousandfold, so the 8
    // MiB become some 8 KiB and pass both limits; the 2 MiB of noise pass the floor with a ratio
    // near 1 and must be read whole.
    const WalkLimits limits{4, BombLimits{100, 1 << 20}};
    const std::string zeros(8 << 20, '\0');
    const std::string noise = NoiseBytes(2 << 20, 5);  // past the floor, not the ratio
    const std::vector<MemberFile> members{
        {"bomba.bin", zeros}, {"ruido.bin", noise}, {"fin.txt", "fin"}};

    // In a zip each member is compressed by itself, so the walk can leave the bomb and still read
    // the two members after it.
    const Walked zip = WalkAll(BuildArchive(Layout::ZipDeflated, members), "a.zip", limits);
    EXPECT_EQ(zip.readFailures,
              (std::map<std::string, std::string>{{"bomba.bin", std::string(ReasonBomb)}}));
    EXPECT_EQ(zip.members, (std::map<std::string, std::string>{{"ruido.bin", Shown(noise)},
                                                               {"fin.txt", "fin"}}));

    // A compressed tar cannot skip past the bomb without decompressing it
    // (a gzip one is inflated by igzip where it is built in).
    for (const auto& [layout, name] :
         {std::pair{Layout::TarXz, "a.tar.xz"}, std::pair{Layout::TarGzip, "a.tar.gz"}}) {
        const Walked tar = WalkAll(BuildArchive(layout, members), name, limits);
        EXPECT_EQ(tar.readFailures,
                  (std::map<std::string, std::string>{{"bomba.bin", std::string(ReasonBomb)}}));
        // ruido.bin and fin.txt lie behind the bomb in the same compressed stream, so neither is
        // reached.
        EXPECT_TRUE(tar.members.empty());
    }

    // A bomb one level down stops that level only.
    const std::string nested = BuildArchive(
        Layout::ZipStored, {{"bomba.gz", Compress("gzip", zeros)}, {"fin.txt", "fin"}});
    const Walked inner = WalkAll(nested, "n.zip", limits);
    EXPECT_EQ(inner.readFailures,
              (std::map<std::string, std::string>{{"bomba.gz > bomba", std::string(ReasonBomb)}}));
    EXPECT_EQ(inner.members, (std::map<std::string, std::string>{{"fin.txt", "fin"}}));
}

// gzip writes several members one after the other for appended files: they
// read as one stream, and bytes after the last member are left, as gzip does.
TEST(ArchiveWalk, AGzipOfSeveralMembersReadsAsOne) {
    const std::string first = NoiseBytes(3 << 20, 3);
    // Two gzip members and then 512 zero bytes. The zeros must add neither content nor an error,
    // and the 3 MiB of the first member put the join far beyond the first reads.
    const std::string joined =
        Compress("gzip", first) + Compress("gzip", "y el final") + std::string(512, '\0');
    const Walked walked = WalkAll(joined, "log.gz");
    EXPECT_EQ(walked.members,
              (std::map<std::string, std::string>{{"log", Shown(first + "y el final")}}));
    EXPECT_TRUE(walked.readFailures.empty());
}

TEST(ArchiveWalk, ReportsAnEncryptedMember) {
    std::string zip;
    // Only a writer that refuses the encryption option skips the test; whatever goes wrong in the
    // walk below still counts as a failure.
    try {
        zip = BuildArchive(Layout::ZipDeflated, {{"secreto.txt", "clave"}},
                           "zip:encryption=zipcrypt");
    } catch (const std::exception& refused) {
        GTEST_SKIP() << "this libarchive writes no encrypted zip: " << refused.what();
    }
    const Walked walked = WalkAll(zip, "a.zip");
    EXPECT_TRUE(walked.members.empty());
    // An encrypted member comes as a skipped step with its path and reason, not as a failed read.
    EXPECT_EQ(walked.skipped, (std::vector<std::pair<std::string, std::string>>{
                                  {"secreto.txt", std::string(ReasonEncrypted)}}));
}

TEST(ArchiveWalk, ReportsDamageAndKeepsWhatCameBefore) {
    // The small member goes first and the noise hardly compresses, so half of either archive holds
    // a.txt whole and ends inside b.bin.
    std::vector<MemberFile> members{{"a.txt", "primero"}, {"b.bin", NoiseBytes(200 * 1024, 9)}};
    const std::string tar = BuildArchive(Layout::TarGzip, members);
    const Walked cut = WalkAll(tar.substr(0, tar.size() / 2), "a.tar.gz");
    EXPECT_EQ(cut.members, (std::map<std::string, std::string>{{"a.txt", "primero"}}));
    ASSERT_EQ(cut.readFailures.size(), 1u);
    EXPECT_EQ(cut.readFailures.begin()->first, "b.bin");
    EXPECT_EQ(cut.readFailures.begin()->second, "dañado: el archivo está truncado");

    const std::string deflated = BuildArchive(Layout::ZipDeflated, members);
    // The cut also takes away the central directory, which lies at a zip's end, so the members can
    // be found only by their local headers.
    const Walked half = WalkAll(deflated.substr(0, deflated.size() / 2), "a.zip");
    EXPECT_EQ(half.members, (std::map<std::string, std::string>{{"a.txt", "primero"}}));
    EXPECT_EQ(half.readFailures, (std::map<std::string, std::string>{
                                     {"b.bin", "dañado: los datos comprimidos no son válidos"}}));

    std::string zip = BuildArchive(Layout::ZipStored, members);
    // Stored data lies in the archive as it is, so the search lands on the content of a.txt. The
    // flip turns its "p" into "%" and leaves every length alone, so only the checksum can tell.
    zip[zip.find("primero")] ^= 0x55;
    const Walked flipped = WalkAll(zip, "a.zip");
    EXPECT_EQ(flipped.readFailures, (std::map<std::string, std::string>{
                                        {"a.txt", "dañado: la suma de comprobación no coincide"}}));
    EXPECT_EQ(flipped.members.count("b.bin"), 1u) << "a damaged member leaves the next one";
}

TEST(ArchiveWalk, LooksLikeAContainerButIsNone) {
    // The gzip signature followed by plain text: enough to be taken for gzip by its first bytes,
    // but nothing that can be decompressed. The explicit length takes just those two bytes.
    const std::string fake = std::string("\x1F\x8B", 2) + "no soy gzip, soy texto";
    const Walked outer = WalkAll(fake, "falso.gz");
    // For the outermost file the reason comes as a step of its own, and no member follows.
    EXPECT_FALSE(outer.notContainer.empty());
    EXPECT_TRUE(outer.members.empty());

    // A compressed "tar" that is none: its content is the member.
    std::string tarHead(512, 'x');
    // Puts the ustar mark at offset 257, where a tar header has it, while the fields around it
    // stay "x" and make no valid header. The length of 6 keeps the mark's closing zero byte.
    tarHead.replace(257, 6, std::string("ustar\0", 6));
    const Walked fakeTar = WalkAll(Compress("gzip", tarHead), "b.tar.gz");
    // The gzip layer is real, so the name loses only .gz and the decompressed bytes are the member
    // b.tar.
    EXPECT_EQ(fakeTar.members, (std::map<std::string, std::string>{{"b.tar", Shown(tarHead)}}));
    EXPECT_EQ(fakeTar.notContainers.count("b.tar"), 1u);

    // Inside an archive, the member is read again from its first byte.
    const Walked inner = WalkAll(BuildArchive(Layout::ZipDeflated, {{"falso.gz", fake}}), "a.zip");
    EXPECT_EQ(inner.members, (std::map<std::string, std::string>{{"falso.gz", fake}}));
    ASSERT_EQ(inner.notContainers.count("falso.gz"), 1u);
    EXPECT_FALSE(inner.notContainers.at("falso.gz").empty());
}

}  // namespace
}  // namespace inside

namespace inside {
namespace {

// A zip's entries split in ranges: each member in exactly one walk, as
// workers that share a zip see them; the count comes from the end record.
TEST(ArchiveWalk, RangesOfAZipsEntriesCoverItOnce) {
    std::vector<MemberFile> members;
    for (int i = 0; i < 9; ++i) {
        members.push_back({"d" + std::to_string(i % 3) + "/m" + std::to_string(i) + ".txt",
                           "miembro " + std::to_string(i)});
    }
    // The nested zip is the tenth entry, number 9 counting from 0, so it falls in the last range
    // below. It counts as one entry; the x.txt inside it adds none.
    members.push_back({"anidado.zip", BuildArchive(Layout::ZipStored, {{"x.txt", "dentro"}})});
    const std::string zip = BuildArchive(Layout::ZipDeflated, members);
    MemorySource source(zip);
    const std::optional<std::uint64_t> entries = ZipEntryCount(source);
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(*entries, 10U);

    const Walked whole = WalkAll(zip, "a.zip");
    std::map<std::string, std::string> joined;
    // Ranges are half open: {0, 3} takes entries 0, 1 and 2, and {3, 4} takes entry 3 alone. The
    // last one ends past any real count, so it takes whatever is left without knowing how many
    // there are.
    for (const auto& [first, end] : std::vector<std::pair<std::uint64_t, std::uint64_t>>{
             {0, 3}, {3, 4}, {4, 9}, {9, UINT64_MAX}}) {
        const Walked part = WalkAll(zip, "a.zip", {.firstEntry = first, .endEntry = end});
        for (const auto& [path, bytes] : part.members) {
            // emplace refuses a path that is already there, so a member walked by two ranges fails
            // here, and one walked by none fails in the comparison after the loop.
            EXPECT_TRUE(joined.emplace(path, bytes).second) << path << " walked twice";
        }
    }
    EXPECT_EQ(joined, whole.members);
    EXPECT_EQ(joined.count("anidado.zip > x.txt"), 1U);

    // The signature of a zip's end record in a text of 10 bytes, when the record itself takes at
    // least 22. The count must come back empty, not as a number made from bytes that are not
    // there.
    const std::string notZip = "PK\x05\x06 corto";
    MemorySource junk(notZip);
    EXPECT_EQ(ZipEntryCount(junk), std::nullopt);
}

}  // namespace
}  // namespace inside
