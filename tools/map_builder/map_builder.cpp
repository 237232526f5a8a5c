/*
 * Turns a Map into the bytes of a map file and back. encode writes a fixed header and then the
 * sectors, walls and sprites, each list behind its own 16-bit count; decode walks the same order.
 * The write and read functions of a record mirror each other field by field, so a change of order
 * or width belongs in both and in the size constants of the header. Reader remembers a failed read
 * in ok, which lets the record functions run without checks of their own. addRoom and sprite
 * supply records with default fields for a caller to adjust before encoding.
 */
#include "map_builder/map_builder.h"

namespace map_builder {

namespace {

// Every number little-endian, whatever the host.
struct Writer {
    std::string bytes;
    void put(uint32_t value, int width) {
        // Shifting works on the value and not on its layout in memory: put(0x1234, 2) appends 0x34
        // and then 0x12. Bits above the width are dropped.
        for (int i = 0; i < width; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    // Negative numbers go out as two's complement, so -1 becomes the byte 0xFF and Reader::i8
    // casts it back to -1.
    void i8(int8_t v) { put(static_cast<uint8_t>(v), 1); }
    void u8(uint8_t v) { put(v, 1); }
    void i16(int16_t v) { put(static_cast<uint16_t>(v), 2); }
    void u16(uint16_t v) { put(v, 2); }
    void i32(int32_t v) { put(static_cast<uint32_t>(v), 4); }
};

struct Reader {
    // Held by reference, so the string has to outlive the Reader.
    const std::string& bytes;
    std::size_t at = 0;
    // Nothing sets this back to true, so one look after many reads is enough.
    bool ok = true;
    uint32_t take(int width) {
        // at stays within the size, so the subtraction cannot wrap. With three bytes left, take(4)
        // returns 0 and leaves at where it was.
        if (bytes.size() - at < static_cast<std::size_t>(width)) {
            ok = false;
            return 0;
        }
        uint32_t value = 0;
        // The cast to uint8_t comes before the widening because char may be signed; a byte such as
        // 0x80 would otherwise carry its sign into the higher bits.
        for (int i = 0; i < width; ++i) value |= uint32_t{static_cast<uint8_t>(bytes[at + i])} << (8 * i);
        at += width;
        return value;
    }
    int8_t i8() { return static_cast<int8_t>(take(1)); }
    uint8_t u8() { return static_cast<uint8_t>(take(1)); }
    int16_t i16() { return static_cast<int16_t>(take(2)); }
    uint16_t u16() { return static_cast<uint16_t>(take(2)); }
    int32_t i32() { return static_cast<int32_t>(take(4)); }
};

// The order of these calls is the file layout, and their widths must add up to SectorSize. The
// filler byte is written as well, so that it survives a round trip.
void writeSector(Writer& w, const Sector& s) {
    w.i16(s.firstWall);
    w.i16(s.wallCount);
    w.i32(s.ceilingZ);
    w.i32(s.floorZ);
    w.i16(s.ceilingFlags);
    w.i16(s.floorFlags);
    w.i16(s.ceilingPicture);
    w.i16(s.ceilingSlope);
    w.i8(s.ceilingShade);
    w.u8(s.ceilingPalette);
    w.u8(s.ceilingPanX);
    w.u8(s.ceilingPanY);
    w.i16(s.floorPicture);
    w.i16(s.floorSlope);
    w.i8(s.floorShade);
    w.u8(s.floorPalette);
    w.u8(s.floorPanX);
    w.u8(s.floorPanY);
    w.u8(s.visibility);
    w.u8(s.filler);
    w.i16(s.lowTag);
    w.i16(s.highTag);
    w.i16(s.extra);
}

// When the bytes run out, the remaining reads fail without stopping the function, so the caller
// has to look at r.ok before relying on the result.
Sector readSector(Reader& r) {
    Sector s;
    s.firstWall = r.i16();
    s.wallCount = r.i16();
    s.ceilingZ = r.i32();
    s.floorZ = r.i32();
    s.ceilingFlags = r.i16();
    s.floorFlags = r.i16();
    s.ceilingPicture = r.i16();
    s.ceilingSlope = r.i16();
    s.ceilingShade = r.i8();
    s.ceilingPalette = r.u8();
    s.ceilingPanX = r.u8();
    s.ceilingPanY = r.u8();
    s.floorPicture = r.i16();
    s.floorSlope = r.i16();
    s.floorShade = r.i8();
    s.floorPalette = r.u8();
    s.floorPanX = r.u8();
    s.floorPanY = r.u8();
    s.visibility = r.u8();
    s.filler = r.u8();
    s.lowTag = r.i16();
    s.highTag = r.i16();
    s.extra = r.i16();
    return s;
}

// The widths add up to the 32 bytes of WallSize: 8 for the position, 12 for the next six numbers,
// 6 single bytes and 6 for the last three numbers.
void writeWall(Writer& w, const Wall& s) {
    w.i32(s.x);
    w.i32(s.y);
    w.i16(s.nextPoint);
    w.i16(s.otherWall);
    w.i16(s.otherSector);
    w.i16(s.flags);
    w.i16(s.picture);
    w.i16(s.overPicture);
    w.i8(s.shade);
    w.u8(s.palette);
    w.u8(s.repeatX);
    w.u8(s.repeatY);
    w.u8(s.panX);
    w.u8(s.panY);
    w.i16(s.lowTag);
    w.i16(s.highTag);
    w.i16(s.extra);
}

Wall readWall(Reader& r) {
    Wall s;
    s.x = r.i32();
    s.y = r.i32();
    s.nextPoint = r.i16();
    s.otherWall = r.i16();
    s.otherSector = r.i16();
    s.flags = r.i16();
    s.picture = r.i16();
    s.overPicture = r.i16();
    s.shade = r.i8();
    s.palette = r.u8();
    s.repeatX = r.u8();
    s.repeatY = r.u8();
    s.panX = r.u8();
    s.panY = r.u8();
    s.lowTag = r.i16();
    s.highTag = r.i16();
    s.extra = r.i16();
    return s;
}

// Flags go out unsigned here, unlike those of sectors and walls. operator== relies on this
// function too, so a field left out here would also drop out of comparisons.
void writeSprite(Writer& w, const Sprite& s) {
    w.i32(s.x);
    w.i32(s.y);
    w.i32(s.z);
    w.u16(s.flags);
    w.i16(s.picture);
    w.i8(s.shade);
    w.u8(s.palette);
    w.u8(s.clipDistance);
    w.u8(s.filler);
    w.u8(s.repeatX);
    w.u8(s.repeatY);
    w.i8(s.offsetX);
    w.i8(s.offsetY);
    w.i16(s.sector);
    w.i16(s.status);
    w.i16(s.angle);
    w.i16(s.owner);
    w.i16(s.velocityX);
    w.i16(s.velocityY);
    w.i16(s.velocityZ);
    w.i16(s.lowTag);
    w.i16(s.highTag);
    w.i16(s.extra);
}

Sprite readSprite(Reader& r) {
    Sprite s;
    s.x = r.i32();
    s.y = r.i32();
    s.z = r.i32();
    s.flags = r.u16();
    s.picture = r.i16();
    s.shade = r.i8();
    s.palette = r.u8();
    s.clipDistance = r.u8();
    s.filler = r.u8();
    s.repeatX = r.u8();
    s.repeatY = r.u8();
    s.offsetX = r.i8();
    s.offsetY = r.i8();
    s.sector = r.i16();
    s.status = r.i16();
    s.angle = r.i16();
    s.owner = r.i16();
    s.velocityX = r.i16();
    s.velocityY = r.i16();
    s.velocityZ = r.i16();
    s.lowTag = r.i16();
    s.highTag = r.i16();
    s.extra = r.i16();
    return s;
}

}  // namespace

// Compares the encoded forms, so two sprites are equal exactly when their 44 file bytes are,
// filler included.
bool operator==(const Sprite& a, const Sprite& b) {
    Writer left;
    Writer right;
    writeSprite(left, a);
    writeSprite(right, b);
    return left.bytes == right.bytes;
}

int16_t addRoom(Map& map, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t floorZ, int32_t ceilingZ) {
    Sector sector;
    // Taken before the walls are appended, so it is the index of the first of the four. Wall and
    // sector numbers have to fit int16_t, up to 32767.
    sector.firstWall = static_cast<int16_t>(map.walls.size());
    sector.wallCount = 4;
    sector.floorZ = floorZ;
    sector.ceilingZ = ceilingZ;
    // Neighbours in this list share one coordinate, which makes the walls run around the
    // rectangle. Swapping x1 and x2 alone reverses the direction.
    const int32_t corners[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    for (int i = 0; i < 4; ++i) {
        Wall wall;
        wall.x = corners[i][0];
        wall.y = corners[i][1];
        // The remainder closes the loop: with firstWall 4 the next points are 5, 6, 7 and 4 again.
        wall.nextPoint = static_cast<int16_t>(sector.firstWall + (i + 1) % 4);
        map.walls.push_back(wall);
    }
    map.sectors.push_back(sector);
    return static_cast<int16_t>(map.sectors.size() - 1);
}

Sprite sprite(int16_t picture, int32_t x, int32_t y, int32_t z, int16_t sector) {
    Sprite s;
    s.picture = picture;
    s.x = x;
    s.y = y;
    s.z = z;
    s.sector = sector;
    return s;
}

std::string encode(const Map& map) {
    Writer w;
    w.i32(map.version);
    w.i32(map.startX);
    w.i32(map.startY);
    w.i32(map.startZ);
    w.i16(map.startAngle);
    w.i16(map.startSector);
    // This count is the last part of the 22 bytes in HeaderSize, after four 32-bit and two 16-bit
    // numbers. A list may hold at most 65535 records for its count to be true.
    w.u16(static_cast<uint16_t>(map.sectors.size()));
    for (const Sector& s : map.sectors) writeSector(w, s);
    w.u16(static_cast<uint16_t>(map.walls.size()));
    for (const Wall& s : map.walls) writeWall(w, s);
    w.u16(static_cast<uint16_t>(map.sprites.size()));
    for (const Sprite& s : map.sprites) writeSprite(w, s);
    return w.bytes;
}

bool decode(const std::string& bytes, Map& map) {
    Reader r{bytes};
    // Starts from an empty map, so records from an earlier use do not stay in front of the new
    // ones.
    map = Map{};
    map.version = r.i32();
    map.startX = r.i32();
    map.startY = r.i32();
    map.startZ = r.i32();
    map.startAngle = r.i16();
    map.startSector = r.i16();
    // Testing r.ok stops the loop at the first short record; a count of 65535 in a cut-off file
    // would otherwise append that many records. The short record itself stays in the list, so
    // after a false result the map is partial.
    for (uint16_t n = r.u16(); r.ok && n > 0; --n) map.sectors.push_back(readSector(r));
    for (uint16_t n = r.u16(); r.ok && n > 0; --n) map.walls.push_back(readWall(r));
    for (uint16_t n = r.u16(); r.ok && n > 0; --n) map.sprites.push_back(readSprite(r));
    // Bytes left over after the sprites are accepted, and the version is handed on without a
    // check.
    return r.ok;
}

}  // namespace map_builder
