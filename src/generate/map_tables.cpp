/*
 * Defines the picture lists of map preparation. Their sizes are fixed in the header: an extra
 * entry does not compile, but a missing one silently leaves a zero at the end.
 */
#include "generate/map_tables.h"

namespace generate {

const int16_t SpotPictures[SpotPictureCount] = {1405, 1420, 1425, 1491, 1780};

const int16_t MonsterPictures[MonsterPictureCount] = {
    9,    675,  1550, 1680, 1681, 1682, 1705, 1715, 1725, 1741, 1744, 1820, 1821, 1845, 1870,
    1880, 1920, 1921, 1960, 1975, 2000, 2001, 2045, 2061, 2120, 2121, 2150, 2160, 2165, 2360,
    2370, 2420, 2630, 2631, 2660, 2710, 2760, 4610, 4611, 4670, 4740, 4741, 4780, 4765, 4800,
};

const int16_t WeaponPictures[WeaponPictureCount] = {21, 22, 23, 24, 25, 26, 27, 28, 29, 32, 47};

}  // namespace generate
