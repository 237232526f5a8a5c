/*
 * Runs one table of typed phone numbers through parseAddress with 2323 as the default port. An
 * accepted number is turned back into text by addressText, so that one comparison covers host and
 * port, and a row with nullptr has to be refused.
 */
#include "launch/address.h"

#include <gtest/gtest.h>

namespace {

TEST(PhoneNumberAddress, AcceptsTheThreeFormsAndGivesTheHostWithItsPort) {
    struct Case {
        const char* phoneNumber;
        const char* address;  // nullptr: refused
    } cases[] = {
        {"192.168.1.5", "192.168.1.5:2323"},
        {"192.168.1.5:4000", "192.168.1.5:4000"},
        {"192168001005", "192.168.1.5:2323"},
        {"192168001005:23", "192.168.1.5:23"},
        {"010.000.000.008", "10.0.0.8:2323"},  // decimal as typed, never octal
        {"duke-box.lan:65535", "duke-box.lan:65535"},
        {"localhost", "localhost:2323"},
        {"3com.example", "3com.example:2323"},
        {"911", nullptr},
        {"5551234", nullptr},
        {"1921680010051", nullptr},  // 13 digits
        {"256000000001", nullptr},
        {"192.168.1", nullptr},
        {"192.168.1.256", nullptr},
        {"1.2.3.4.5", nullptr},
        {"1.2.3.0004", nullptr},
        {"", nullptr},
        {":2323", nullptr},
        {"host:", nullptr},
        {"host:0", nullptr},
        {"host:65536", nullptr},
        {"host:23a", nullptr},
        {"a:b:c", nullptr},
        {"[::1]", nullptr},
        {"my host", nullptr},
        {" 10.0.0.1", nullptr},
        {"\"host\"", nullptr},
        {"host..lan", nullptr},
        {"-host.lan", nullptr},
        {"host_name", nullptr},
        {"host.123", nullptr},
    };
    for (const Case& c : cases) {
        // A new address for each row: a host or port left from an earlier row could otherwise make
        // a later one pass.
        launch::NetAddress address;
        bool accepted = launch::parseAddress(c.phoneNumber, 2323, address);
        EXPECT_EQ(accepted, c.address != nullptr) << c.phoneNumber;
        // The text is compared only when both sides say accepted, since a nullptr cannot be
        // compared with a string. A wrong verdict has been reported just above.
        if (accepted && c.address != nullptr) {
            EXPECT_EQ(launch::addressText(address), c.address) << c.phoneNumber;
        }
    }
}

}  // namespace
