/*
 * Pins down the text slots of the settings record: their capacities, their default texts, and what
 * happens to writes that are too long or go to a slot that does not exist. The record is global,
 * so the fixture resets it before and after each test.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace settings;

namespace {

class SettingsRecord : public ::testing::Test {
protected:
    void SetUp() override { restoreDefaults(); }
    void TearDown() override { restoreDefaults(); }
};

TEST_F(SettingsRecord, TextSlotsHaveTheirCapacitiesAndDefaultTexts) {
    struct Slot {
        int capacity;
        const char* text;
    };
    // The capacities count the terminator: "Piece a cake" has 12 characters and fills its 13
    // bytes.
    const Slot slots[TextSlotCount] = {
        {13, "Piece a cake"}, {11, "Let's rock"}, {14, "Come get some"}, {17, "Damn... I'm good"},
        {17, "What are you...?"}, {15, "E1L1.MAP"}, {6, "Local"}, {6, "Modem"}, {7, "Serial"},
        {8, "Network"}, {8, "Default"}, {12, "KOR-Bot"}, {21, "911"}, {13, "Dialing Mode"},
        {15, "Answering Mode"}, {18, "Already Connected"}, {53, "ATZ"}, {53, "ATH"}, {8, "2"},
        {8, "Default"}, {8, "Default"}, {9, "9600"}, {42, "."},
    };
    for (int slot = 0; slot < TextSlotCount; ++slot) {
        EXPECT_EQ(slotCapacity(slot), slots[slot].capacity) << "slot " << slot;
        EXPECT_STREQ(slotText(slot), slots[slot].text) << "slot " << slot;
    }
}

TEST_F(SettingsRecord, SlotWritesAreCutToTheCapacity) {
    // 80 characters exceed even the widest slot of 53 bytes, so the cut is put to work in each
    // slot.
    const std::string longText(80, 'x');
    for (int slot = 0; slot < TextSlotCount; ++slot) {
        setSlotText(slot, longText.c_str());
        EXPECT_EQ(std::strlen(slotText(slot)), static_cast<std::size_t>(slotCapacity(slot) - 1)) << "slot " << slot;
    }
    // A slot number outside the table reaches an empty text that holds nothing.
    setSlotText(23, "x");
    EXPECT_STREQ(slotText(23), "");
    EXPECT_STREQ(slotText(-1), "");
}

}  // namespace
