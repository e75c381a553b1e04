/*
 * Writes a compound file (CFB) holding a single stream, and reads a named stream back from any
 * compound file. compoundFile lays out, after a 512-byte header, the stream's sectors, one
 * directory sector, the FAT sectors and then the DIFAT sectors, with the FAT chaining each run.
 * compoundStream runs a CompoundReader, which checks the header, gathers the FAT through the
 * header's and the DIFAT sectors' lists, follows the directory chain, finds a stream entry by name
 * without regard to case and reads it through the FAT or through the mini FAT. The reader's
 * damaged flag tells a broken file from a whole one that lacks the stream.
 */
#include "reports/CompoundFile.h"

#include <QList>
#include <QtEndian>

namespace kzr::reports {

namespace {

// Markers a FAT entry holds in place of a next sector: free, end of a chain, a FAT sector, a DIFAT
// sector. NoStream marks a missing directory link.
constexpr quint32 FreeSector = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSector = 0xFFFFFFFD;
constexpr quint32 DifatSector = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr int HeaderSize = 512;
constexpr int SectorSize = 512;
constexpr int EntrySize = 128;
// The header lists the first 109 FAT sectors itself; a stream shorter than MiniCutoff bytes is
// kept in 64-byte mini blocks.
constexpr int HeaderDifat = 109;
constexpr quint32 MiniCutoff = 4096;

void put16(QByteArray &out, qsizetype at, quint16 v)
{
    qToLittleEndian(v, out.data() + at);
}

void put32(QByteArray &out, qsizetype at, quint32 v)
{
    qToLittleEndian(v, out.data() + at);
}

quint16 get16(const QByteArray &in, qsizetype at)
{
    return qFromLittleEndian<quint16>(in.constData() + at);
}

quint32 get32(const QByteArray &in, qsizetype at)
{
    return qFromLittleEndian<quint32>(in.constData() + at);
}

// A directory entry: name, type (1 storage, 2 stream, 5 root), first child, start and size.
void putEntry(QByteArray &out, qsizetype at, const QString &name, quint8 type, quint32 child,
              quint32 start, quint32 size)
{
    for (qsizetype i = 0; i < name.size(); ++i)
        put16(out, at + 2 * i, name[i].unicode());
    // The name's length in bytes with its closing zero: "Root Entry" (10 characters) gives 22.
    put16(out, at + 64, quint16((name.size() + 1) * 2));
    out[at + 66] = char(type);
    out[at + 67] = 1; // black: a tree of one node per level is a valid red-black tree
    // Neither left nor right sibling: each level of the tree holds one entry.
    put32(out, at + 68, NoStream);
    put32(out, at + 72, NoStream);
    put32(out, at + 76, child);
    put32(out, at + 116, start);
    put32(out, at + 120, size);
}

} // namespace

QByteArray compoundFile(const QString &streamName, const QByteArray &stream)
{
    // A shorter stream is filled with zeros up to the cut-off, so it always lives in regular
    // sectors and no mini stream is written: 1000 bytes become 4096, that is 8 sectors.
    const QByteArray padded = stream.size() < qsizetype(MiniCutoff)
                                  ? stream + QByteArray(MiniCutoff - stream.size(), 0)
                                  : stream;
    // Rounded up: 5000 bytes take 10 sectors.
    const quint32 streamSectors = quint32((padded.size() + SectorSize - 1) / SectorSize);
    const quint32 dirSectors = 1; // four entries: root, stream, two unused
    const quint32 perFat = SectorSize / 4;
    // The allocation table describes every sector, its own included.
    quint32 fatSectors = 0, difatSectors = 0;
    // The FAT must cover its own sectors and the DIFAT's, so the counts are repeated until they
    // stop changing. For 8 stream sectors: total 9 gives 1 FAT sector, total 10 still gives 1,
    // done. Past 109 FAT sectors each DIFAT sector adds 127: 237 FAT sectors need (128 + 126) /
    // 127 = 2.
    for (;;) {
        const quint32 total = streamSectors + dirSectors + fatSectors + difatSectors;
        const quint32 fat = (total + perFat - 1) / perFat;
        const quint32 difat =
            fat > HeaderDifat ? (fat - HeaderDifat + perFat - 2) / (perFat - 1) : 0;
        if (fat == fatSectors && difat == difatSectors)
            break;
        fatSectors = fat;
        difatSectors = difat;
    }
    // Sectors in order: stream, directory, FAT, DIFAT.
    const quint32 dirStart = streamSectors;
    const quint32 fatStart = dirStart + dirSectors;
    const quint32 difatStart = fatStart + fatSectors;
    const quint32 sectors = difatStart + difatSectors;

    QByteArray out(HeaderSize + qsizetype(sectors) * SectorSize, 0);
    out.replace(0, CompoundSignature.size(), CompoundSignature);
    // Minor version 0x3E, major version 3 (512-byte sectors), then the byte order mark.
    put16(out, 24, 0x003E);
    put16(out, 26, 3);
    put16(out, 28, 0xFFFE);
    put16(out, 30, 9); // 512-byte sectors
    put16(out, 32, 6); // 64-byte small sectors
    put32(out, 44, fatSectors);
    put32(out, 48, dirStart);
    put32(out, 56, MiniCutoff);
    // No mini FAT, as the padded stream never falls below the cut-off.
    put32(out, 60, EndOfChain);
    put32(out, 68, difatSectors ? difatStart : EndOfChain);
    put32(out, 72, difatSectors);
    for (quint32 i = 0; i < HeaderDifat; ++i)
        put32(out, 76 + 4 * i, i < fatSectors ? fatStart + i : FreeSector);

    // Sector n starts after the header: sector 0 at byte 512.
    const auto sector = [](quint32 n) { return HeaderSize + qsizetype(n) * SectorSize; };
    out.replace(sector(0), padded.size(), padded);

    const qsizetype dir = sector(dirStart);
    // The root's child is entry 1; with no mini stream, its start is EndOfChain and its size 0.
    putEntry(out, dir, QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    putEntry(out, dir + EntrySize, streamName, 2, NoStream, 0, quint32(padded.size()));
    // Entries 2 and 3 stay zero (unused) except their three links, set to NoStream so that no link
    // points at entry 0.
    for (int unused = 2; unused < 4; ++unused)
        for (int link : {68, 72, 76})
            put32(out, dir + unused * EntrySize + link, NoStream);

    // The FAT fills whole sectors; the stream chains its sectors in order, 8 sectors giving 0→1,
    // …, 7→EndOfChain.
    QList<quint32> fat(qsizetype(fatSectors) * perFat, FreeSector);
    for (quint32 i = 0; i < streamSectors; ++i)
        fat[i] = i + 1 < streamSectors ? i + 1 : EndOfChain;
    fat[dirStart] = EndOfChain;
    for (quint32 i = 0; i < fatSectors; ++i)
        fat[fatStart + i] = FatSector;
    for (quint32 i = 0; i < difatSectors; ++i)
        fat[difatStart + i] = DifatSector;
    for (qsizetype i = 0; i < fat.size(); ++i)
        put32(out, sector(fatStart) + 4 * i, fat[i]);

    // Further FAT sector numbers: 127 per DIFAT sector, the last word links to the next one.
    for (quint32 d = 0; d < difatSectors; ++d) {
        const qsizetype at = sector(difatStart + d);
        for (quint32 i = 0; i < perFat - 1; ++i) {
            // DIFAT sector d lists FAT sectors from index 109 + 127·d on.
            const quint32 index = HeaderDifat + d * (perFat - 1) + i;
            put32(out, at + 4 * i, index < fatSectors ? fatStart + index : FreeSector);
        }
        // The last word of each DIFAT sector links to the next; the last one ends the chain.
        put32(out, at + 4 * (perFat - 1), d + 1 < difatSectors ? difatStart + d + 1 : EndOfChain);
    }
    return out;
}

namespace {

// Reads a compound file of unknown origin; every index is checked before use and every chain
// is bounded by the number of sectors, so a loop or a wild pointer ends the read.
class CompoundReader
{
public:
    explicit CompoundReader(const QByteArray &file) : m_file(file) {}

    std::optional<QByteArray> stream(const QString &name)
    {
        // Every early return below reports the file as damaged.
        m_damaged = true; // until the directory has been read
        if (m_file.size() < HeaderSize || !m_file.startsWith(CompoundSignature))
            return std::nullopt;
        const quint16 shift = get16(m_file, 30);
        const quint16 miniShift = get16(m_file, 32);
        // Only 512- or 4096-byte sectors with 64-byte mini blocks are read.
        if ((shift != 9 && shift != 12) || miniShift != 6)
            return std::nullopt;
        m_sectorSize = 1 << shift;
        // Sector n follows the header, which fills the first sector of its size.
        m_sectorCount = quint32(m_file.size() / m_sectorSize - 1);
        if (!readFat())
            return std::nullopt;

        const auto directory =
            chain(m_fat, get32(m_file, 48), [this](quint32 s) { return sectorBytes(s); });
        if (!directory || directory->size() < EntrySize)
            return std::nullopt;
        const QByteArray &dir = *directory;
        const qsizetype entries = dir.size() / EntrySize;
        // Entry 0 is the root; only entries of type 2 (stream) are compared by name.
        for (qsizetype e = 1; e < entries; ++e) {
            const qsizetype at = e * EntrySize;
            if (dir[at + 66] != 2 || entryName(dir, at).compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = get32(dir, at + 116);
            const quint32 size = get32(dir, at + 120);
            std::optional<QByteArray> bytes;
            // The cut-off is the file's own header value, not MiniCutoff.
            if (size >= get32(m_file, 56))
                bytes = chain(m_fat, start, [this](quint32 s) { return sectorBytes(s); });
            else
                bytes = miniStream(dir, start);
            // A chain shorter than the entry's size fails; a longer one is cut to that size.
            if (!bytes || bytes->size() < qsizetype(size))
                return std::nullopt;
            bytes->truncate(size);
            m_damaged = false;
            return bytes;
        }
        // Not found in a directory that was read completely.
        m_damaged = false; // whole, but without that stream
        return std::nullopt;
    }

    bool damaged() const { return m_damaged; }

private:
    std::optional<QByteArray> sectorBytes(quint32 n) const
    {
        // Sector numbers past the file, and the marker values with them, give nothing.
        if (n >= m_sectorCount)
            return std::nullopt;
        return m_file.mid((qsizetype(n) + 1) * m_sectorSize, m_sectorSize);
    }

    bool readFat()
    {
        QList<quint32> fatSectors;
        // All 109 header slots are gathered, free ones too; the FAT count below decides how many
        // are used.
        for (int i = 0; i < HeaderDifat; ++i)
            fatSectors << get32(m_file, 76 + 4 * i);
        quint32 difat = get32(m_file, 68);
        const quint32 perSector = quint32(m_sectorSize / 4);
        // The chain ends at any number that is no sector (EndOfChain, FreeSector); visited bounds
        // a loop. difat is below m_sectorCount here, so the dereference holds.
        for (quint32 visited = 0; difat < m_sectorCount; ++visited) {
            if (visited >= m_sectorCount)
                return false;
            const QByteArray bytes = *sectorBytes(difat);
            for (quint32 i = 0; i + 1 < perSector; ++i)
                fatSectors << get32(bytes, 4 * i);
            difat = get32(bytes, 4 * (perSector - 1));
        }
        // The header's FAT count is capped by the number of sectors in the file.
        const quint32 count = qMin(get32(m_file, 44), m_sectorCount);
        for (quint32 i = 0; i < count && i < quint32(fatSectors.size()); ++i) {
            const auto bytes = sectorBytes(fatSectors[i]);
            if (!bytes)
                return false;
            for (quint32 k = 0; k < perSector; ++k)
                m_fat << get32(*bytes, 4 * k);
        }
        return !m_fat.isEmpty();
    }

    // The bytes of a chain of blocks, or nothing when it leaves the table or loops.
    template <typename Block>
    static std::optional<QByteArray> chain(const QList<quint32> &table, quint32 start, Block block)
    {
        QByteArray out;
        // n is checked against the table before table[n] is read in the next step, and visited
        // stops a chain that loops.
        for (quint32 n = start, visited = 0; n != EndOfChain; n = table[n], ++visited) {
            if (n >= quint32(table.size()) || visited >= quint32(table.size()))
                return std::nullopt;
            const auto bytes = block(n);
            if (!bytes)
                return std::nullopt;
            out += *bytes;
        }
        return out;
    }

    // A stream below the cut-off: 64-byte blocks inside the root entry's stream.
    std::optional<QByteArray> miniStream(const QByteArray &dir, quint32 start)
    {
        // The mini blocks live in the root entry's chain (entry 0's start); the mini FAT's chain
        // starts where the header says.
        const auto container =
            chain(m_fat, get32(dir, 116), [this](quint32 s) { return sectorBytes(s); });
        const auto miniFatBytes =
            chain(m_fat, get32(m_file, 60), [this](quint32 s) { return sectorBytes(s); });
        if (!container || !miniFatBytes)
            return std::nullopt;
        QList<quint32> miniFat;
        for (qsizetype i = 0; i + 4 <= miniFatBytes->size(); i += 4)
            miniFat << get32(*miniFatBytes, i);
        return chain(miniFat, start, [&container](quint32 n) -> std::optional<QByteArray> {
            // Mini block n lies at n × 64 bytes in the root's stream, which must hold it whole.
            const qsizetype at = qsizetype(n) * 64;
            if (at + 64 > container->size())
                return std::nullopt;
            return container->mid(at, 64);
        });
    }

    static QString entryName(const QByteArray &dir, qsizetype at)
    {
        // The stored length counts bytes with the closing zero, capped at 64, so at most 32
        // characters; the name also ends at the first zero.
        const int length = qMin<int>(get16(dir, at + 64), 64) / 2;
        QString name;
        for (int i = 0; i < length; ++i)
            if (const quint16 c = get16(dir, at + 2 * i))
                name += QChar(c);
            else
                break;
        return name;
    }

    // Only a reference: the file must outlive the reader, as it does within compoundStream.
    const QByteArray &m_file;
    qsizetype m_sectorSize = SectorSize;
    quint32 m_sectorCount = 0;
    QList<quint32> m_fat;
    bool m_damaged = false;
};

} // namespace

std::optional<QByteArray> compoundStream(const QByteArray &file, const QString &streamName,
                                         bool *damaged)
{
    CompoundReader reader(file);
    auto stream = reader.stream(streamName);
    // damaged may be null when the caller does not ask.
    if (damaged)
        *damaged = reader.damaged();
    return stream;
}

} // namespace kzr::reports
