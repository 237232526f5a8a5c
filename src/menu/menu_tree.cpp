/*
 * Fills the table of menus that the engine runs: for each menu a title, a box, the value rows to
 * show and the items to pick. Items link the table together, since an action can open another menu
 * of it, edit a setting or start the generator. Rows and toggles hold setting indexes and not
 * values, so a changed setting needs no rebuilding. Labels and help texts are kept as bare
 * pointers, which works because they are string literals. The box corners are typed by hand and
 * have to follow the number of rows and items.
 */
#include "menu/menu_tree.h"

#include "generate/commands.h"
#include "menu/bot_actions.h"
#include "menu/comm_actions.h"
#include "menu/map_actions.h"
#include "settings/settings.h"

#include <initializer_list>

namespace menu {

using namespace settings;

namespace {

// One entry per menu, indexed by MenuId. The entries stay in place for the whole run, so
// references from menuOf remain valid and each menu keeps its selection between openings.
Menu Menus[MenuCount];

// The members are given by position here and in the three helpers below, so reordering ValueRow or
// MenuItem means changing these too. Use number for a setting whose value is itself shown, and
// text for one whose value is a slot number.
ValueRow number(const char* label, SettingId id) { return {label, NumberForm, static_cast<int16_t>(id)}; }
ValueRow text(const char* label, SettingId id) { return {label, TextForm, static_cast<int16_t>(id)}; }

MenuItem action(const char* label, MenuAction run, const char* help) { return {label, ActionItem, 0, run, help}; }
// A toggle has no action: the engine flips the setting named by valueIndex itself. It suits only
// settings that mean off at 0 and on at 1.
MenuItem toggle(const char* label, SettingId id, const char* help) {
    return {label, ToggleItem, static_cast<int16_t>(id), nullptr, help};
}

struct Box {
    int16_t x1, y1, x2, y2;
};

// The box is taken as given and not computed. With value rows, y2 has to be y1 + rows + items + 6;
// without them there is one separator less, so it is y1 + items + 5. Bot Options has 4 rows and 6
// items from row 4: 4 + 4 + 6 + 6 = 20. Player Options has 5 items from row 7: 7 + 5 + 5 = 17. In
// each box x1 + x2 is 80, which centres it on column 40.
void fill(MenuId id, const char* title, Box box, std::initializer_list<ValueRow> rows,
          std::initializer_list<MenuItem> items) {
    Menu& menu = menuOf(id);
    // Starts from an empty menu, as the loops below append at the counts; without this a second
    // build would double the entries. It also sets the remembered selection back to the first
    // item.
    menu = Menu{};
    menu.title = title;
    menu.x1 = box.x1;
    menu.y1 = box.y1;
    menu.x2 = box.x2;
    menu.y2 = box.y2;
    for (const ValueRow& row : rows) {
        // Entries beyond the array's size are dropped without a message, here and for the items
        // below.
        if (menu.valueRowCount < MaxValueRows) menu.valueRows[menu.valueRowCount++] = row;
    }
    for (const MenuItem& item : items) {
        if (menu.itemCount < MaxItems) menu.items[menu.itemCount++] = item;
    }
}

// The plain menu is built first and developer mode then inserts one item into it. Tests and key
// scripts that pick by position have to allow for this: the modem joke moves from index 4 to 5 and
// the launch item from 5 to 6.
void buildMainMenu(bool developerMode) {
    fill(MenuId::Main, "Main Menu", {22, 5, 58, 18}, {text("Game Type", GameType)},
         {
             action("Bot Options", openSubmenu<MenuId::BotOptions>, "Setup Difficulty and other options for the KOR-BOT"),
             action("Player Options", openSubmenu<MenuId::PlayerOptions>, "Setup options for the player"),
             action("Map Selection", openSubmenuOnce<MenuId::MapSelection>, "Select Map for the KOR-BOT"),
             action("Game type", chooseGameType, "Select type of game"),
             toggle("Enable modem joke", ModemJoke, "Enable/Disables the modem joke"),
             action("Save & Launch KOR-BOT", generate::saveAndLaunch, "Save the current setup and play the KOR-BOT"),
         });
    if (!developerMode) return;
    Menu& menu = menuOf(MenuId::Main);
    // Makes room at index 4, behind "Game type". It copies from the end downwards, since going
    // upwards would overwrite each item before it was moved: items[6] takes items[5], then
    // items[5] takes items[4]. This relies on itemCount being below MaxItems.
    for (int i = menu.itemCount; i > 4; --i) menu.items[i] = menu.items[i - 1];
    menu.items[4] = action("Generate Map & Con files", generate::generateMapAndCon,
                           "Generate KOR-BOT.MAP and KOR-BOT.CON out of the current settings");
    ++menu.itemCount;
    // The box was sized for six items, so the seventh needs the bottom edge one row lower, 19
    // instead of 18.
    ++menu.y2;
}

// An action gets no arguments, so what it works on is fixed when the item is built: the target
// menu as a template argument, the setting as the argument of sliderAction or levelChoiceAction. A
// value row and the item that edits it are tied only by naming the same setting, so change both
// together.
void buildBotMenus() {
    // The longest toggle sets the width: "Uses shrinker instead of expander" has 33 characters and
    // starts at column 26 behind its mark, so it ends at 58, inside the frame at 60.
    fill(MenuId::BotOptions, "Bot Options", {20, 4, 60, 20},
         {text("Bot Difficulty", Difficulty), number("Number of KOR-Bot's", BotCount),
          number("Number of PP-Bot's", PpBotCount), number("KOR-Bot Respawn Time", RespawnTime)},
         {
             action("Choose difficulty", chooseDifficulty, "Choose the Bot difficulty for the KOR-BOT"),
             action("Setup number of KOR-Bot's", sliderAction(BotCount), "Setup number of Kill On Reflex Bot's"),
             action("Setup number of PP-Bot's", sliderAction(PpBotCount), "Setup number of Plutonium Pak Bot's"),
             action("KOR-BOT Respawn Time", sliderAction(RespawnTime), "Set the time it takes the KOR-Bot to respawn"),
             toggle("Respawn KOR-BOT", RespawnBot, "Respawn the KOR-BOT when he is killed"),
             toggle("Uses shrinker instead of expander", UseShrinker, "Bot uses shrinker instead of expander"),
         });

    fill(MenuId::PlayerOptions, "Player Options", {23, 7, 57, 17}, {},
         {
             toggle("Use monsters in map", Monsters, "Toggles between monsters/no monsters"),
             toggle("Respawn monsters", RespawnMonsters, "Toggles between monster respawn on/respawn off"),
             toggle("Respawn items", RespawnItems, "Toggles between item respawn on/respawn off"),
             toggle("Start with all weapons", AllWeapons, "Determines wether you start with all weapons"),
             toggle("Start with all items", AllItems, "Determines wether you start with all items (like jetpack)"),
         });

    // With 3 rows and 10 items this box runs from row 3 to 22. Another entry needs a smaller y1 as
    // well, because the help line is on row 24.
    fill(MenuId::WhatAreYou, "Setup 'What are you...?'", {18, 3, 62, 22},
         {number("Bot's Maximum Health", CustomMaxHealth), text("Monster Difficulty", CustomMonsterDifficulty),
          number("Steroid usage", CustomSteroidUsage)},
         {
             action("Reset values to difficulty level", resetToDifficultyLevel,
                    "Reset the 'What are you...?' values to a difficulty level"),
             action("Bot's Maximum Health", sliderAction(CustomMaxHealth), "Setup the Bot's maximum health"),
             action("Setup Bot's Speed", openSubmenuOnce<MenuId::BotSpeed>, "Setup Bot's speed"),
             action("Setup Bot's Shoot Efficiency", openSubmenuOnce<MenuId::ShootEfficiency>,
                    "Setup Bot's Shoot Efficiency"),
             action("Setup steroid usage when shrunken", sliderAction(CustomSteroidUsage),
                    "Determine how often bot should use steroids when shrunken"),
             action("Monster difficulty level", levelChoiceAction(CustomMonsterDifficulty),
                    "Setup monster difficulty level"),
             toggle("Can Bot Fly?", CustomCanFly, "Choose wether the bot can fly or not"),
             toggle("Can Bot Dodge?", CustomCanDodge, "Choose wether the bot can dodge or not"),
             toggle("Can Bot Use MedicalKit?", CustomUseMedkit, "Choose wether the bot can use the MedicalKit or not"),
             toggle("Can Bot Throw Pipebombs?", CustomThrowPipebombs, "Choose wether the bot can throw pipebombs"),
         });

    // Rows and items list the same six settings in the same order, so the highlighted item can be
    // matched to its value above.
    fill(MenuId::BotSpeed, "Choose the Bot's speed", {20, 3, 60, 21},
         {number("Swimming Speed", CustomSwimSpeed), number("Flying Speed", CustomFlySpeed),
          number("Walking Speed", CustomWalkSpeed), number("Dodging Speed in the water", CustomDodgeSwimSpeed),
          number("Dodging Speed in the air", CustomDodgeFlySpeed),
          number("Dodging Speed on the ground", CustomDodgeWalkSpeed)},
         {
             action("Swimming Speed", sliderAction(CustomSwimSpeed), "Setup the Bot's swimming speed"),
             action("Flying Speed", sliderAction(CustomFlySpeed), "Setup the Bot's flying speed"),
             action("Walking Speed", sliderAction(CustomWalkSpeed), "Setup the Bot's walking speed"),
             action("Dodging Speed in the water", sliderAction(CustomDodgeSwimSpeed),
                    "Setup Bot's Dodging Speed in the water"),
             action("Dodging Speed in the air", sliderAction(CustomDodgeFlySpeed), "Setup Bot's Dodging Speed in the air"),
             action("Dodging Speed on the ground", sliderAction(CustomDodgeWalkSpeed),
                    "Setup Bot's Dodging Speed on the ground"),
         });

    // This menu shows no values, as its items only lead on to other screens. The empty row list
    // also drops one separator, which is why the box ends at 8 + 4 + 5 = 17.
    fill(MenuId::ShootEfficiency, "Setup Bot's Shoot Efficiency", {22, 8, 58, 17}, {},
         {
             action("Shooting Rate", openSubmenuOnce<MenuId::ShootingRate>, "Setup Bot's Shooting Rate"),
             action("Shooting Power", openSubmenuOnce<MenuId::ShootingPower>, "Setup Bot's Shooting Power"),
             action("Setup Weapon Release Chance", openSubmenuOnce<MenuId::ReleaseChances>,
                    "Setup the Weapon Release Chance"),
             action("Setup Weapon Priority", setupWeaponPriority, "Give each weapon a rating"),
         });

    // Rates are picked from named levels, so the settings hold slot numbers: the rows use text and
    // the items levelChoiceAction. Pairing such a setting with number would show the slot number
    // instead of the name.
    fill(MenuId::ShootingRate, "Setup Bot's shooting rate", {22, 3, 58, 21},
         {text("Pistol", CustomPistolRate), text("Shotgun", CustomShotgunRate), text("Chaingun", CustomChaingunRate),
          text("RPG", CustomRpgRate), text("Shrinker", CustomShrinkerRate), text("Expander", CustomExpanderRate)},
         {
             action("Pistol", levelChoiceAction(CustomPistolRate), "Setup Bot's Pistol Shooting Rate"),
             action("Shotgun", levelChoiceAction(CustomShotgunRate), "Setup Bot's Shotgun Shooting Rate"),
             action("Chaingun", levelChoiceAction(CustomChaingunRate), "Setup Bot's Chaingun Shooting Rate"),
             action("RPG", levelChoiceAction(CustomRpgRate), "Setup Bot's RPG Shooting Rate"),
             action("Shrinker", levelChoiceAction(CustomShrinkerRate), "Setup Bot's Shrinker Shooting Rate"),
             action("Expander", levelChoiceAction(CustomExpanderRate), "Setup Bot's Expander Shooting Rate"),
         });

    // One weapon more than the rate menu, the kick, which adds both a row and an item. The box
    // therefore grows by two rows, from 2 to 22.
    fill(MenuId::ShootingPower, "Setup Bot's shooting Power", {22, 2, 58, 22},
         {text("Kick", CustomKickPower), text("Pistol", CustomPistolPower), text("Shotgun", CustomShotgunPower),
          text("Chaingun", CustomChaingunPower), text("RPG", CustomRpgPower), text("Shrinker", CustomShrinkerPower),
          text("Expander", CustomExpanderPower)},
         {
             action("Kick", levelChoiceAction(CustomKickPower), "Setup Bot's Kick Shooting Power"),
             action("Pistol", levelChoiceAction(CustomPistolPower), "Setup Bot's Pistol Shooting Power"),
             action("Shotgun", levelChoiceAction(CustomShotgunPower), "Setup Bot's Shotgun Shooting Power"),
             action("Chaingun", levelChoiceAction(CustomChaingunPower), "Setup Bot's Chaingun Shooting Power"),
             action("RPG", levelChoiceAction(CustomRpgPower), "Setup Bot's RPG Shooting Power"),
             action("Shrinker", levelChoiceAction(CustomShrinkerPower), "Setup Bot's Shrinker Shooting Power"),
             action("Expander", levelChoiceAction(CustomExpanderPower), "Setup Bot's Expander Shooting Power"),
         });

    // The chances are plain numbers, so the rows use number and the items sliderAction, unlike in
    // the two menus above.
    fill(MenuId::ReleaseChances, "Setup Weapon Release Chances", {22, 3, 58, 21},
         {number("Pistol", CustomPistolRelease), number("Shotgun", CustomShotgunRelease),
          number("Chaingun", CustomChaingunRelease), number("RPG", CustomRpgRelease),
          number("Shrinker", CustomShrinkerRelease), number("Expander", CustomExpanderRelease)},
         {
             action("Pistol", sliderAction(CustomPistolRelease), "Setup Bot's Pistol Release Chance"),
             action("Shotgun", sliderAction(CustomShotgunRelease), "Setup Bot's Shotgun Release Chance"),
             action("Chaingun", sliderAction(CustomChaingunRelease), "Setup Bot's Chaingun Release Chance"),
             action("RPG", sliderAction(CustomRpgRelease), "Setup Bot's RPG Release Chance"),
             action("Shrinker", sliderAction(CustomShrinkerRelease), "Setup Bot's Shrinker Release Chance"),
             action("Expander", sliderAction(CustomExpanderRelease), "Setup Bot's Expander Release Chance"),
         });
}

void buildMapMenus() {
    fill(MenuId::MapSelection, "Select a Map for the KOR-BOT", {21, 7, 59, 17}, {text("Initial map", MapNameSlot)},
         {
             action("Select User-defined map", selectUserMap, "Select a User-defined map"),
             action("Select Duke3D map", openSubmenuOnce<MenuId::Episode>, "Select a standard Duke3D map"),
             toggle("I want all duke3d maps", AllStandardMaps,
                    "I want to be able to play all standard maps without leaving Duke3D"),
         });

    // Episodes are counted from 0, so the argument is one less than the episode's place in the
    // list.
    fill(MenuId::Episode, "Choose an Episode", {22, 7, 58, 16}, {},
         {
             action("L.A Meltdown", episodeAction(0), "Choose a map from Episode 'L.A Meltdown'"),
             action("Lunar Apocalypse", episodeAction(1), "Choose a map from Episode 'Lunar Apocalypse'"),
             action("Shrapnel City", episodeAction(2), "Choose a map from Episode 'Shrapnel City'"),
             action("The Birth", episodeAction(3), "Choose a map from Episode 'The Birth'"),
         });
}

// None of the items built in this table opens the network, modem or serial menu directly.
// PlayerNameSlot is shown in all three, so a name changed in one of them appears in the others as
// well.
void buildGameMenus() {
    fill(MenuId::NetworkGame, "Setup Network Game", {18, 5, 62, 18},
         {number("Number Of Players", NetPlayers), text("Socket Number", SocketSlot),
          text("Player Name", PlayerNameSlot)},
         {
             action("Change Number Of Players", changeNumberOfPlayers, "Change the Number of Network Players"),
             action("Change Network Socket Number", changeSocketNumber, "Change Network Socket Number"),
             action("Change Player Name", changePlayerName, "Change Player Name"),
             toggle("Send fewer packages (/F4)", FewerPackets,
                    "Only send one network-package out of four (for Internet play)"),
         });

    fill(MenuId::ModemGame, "Setup Modem Game", {18, 5, 62, 19},
         {text("Connection Type", ConnectType), text("Phone Number", PhoneSlot), text("Player Name", PlayerNameSlot)},
         {
             action("Setup COM Port", openSubmenu<MenuId::ComPort>, "Setup your COM-Port"),
             action("Setup Modem", openSubmenu<MenuId::Modem>, "Set up your Modem"),
             action("Connection Type", chooseConnectionType, ""),
             action("Change Phone Number", changePhoneNumber, "Change the Phone Number"),
             action("Change Player Name", changePlayerName, "Change Player Name"),
         });

    // Opens the same ComPort entry as the modem menu does, so the port settings and the remembered
    // selection are shared between the two.
    fill(MenuId::SerialGame, "Setup Serial Game", {18, 8, 62, 17}, {text("Player Name", PlayerNameSlot)},
         {
             action("Setup COM Port", openSubmenu<MenuId::ComPort>, "Setup your COM-Port"),
             action("Change Player Name", changePlayerName, "Change Player Name"),
         });

    // The widest box, because the modem strings can be long. A text row is written up to x2 - 3,
    // here columns 6 to 73; "Hangup String" and its bracket take 16 of these 68, which leaves 52
    // for the string. A narrower box would cut long strings earlier on the screen, though not in
    // the settings.
    fill(MenuId::Modem, "Setup Modem", {4, 7, 76, 18},
         {text("Init String", InitStringSlot), text("Hangup String", HangupStringSlot)},
         {
             action("Change Init String", changeInitString, "Change the modem-initialization string"),
             action("Change Hangup String", changeHangupString, "Change the modem-hangup string"),
             toggle("TONE Dialing", ToneDialing, "Toggle between TONE and PULSE dialing"),
         });

    fill(MenuId::ComPort, "Setup COM Port", {22, 5, 58, 19},
         {text("COM Port Number", ComPortSlot), text("IRQ Number", IrqSlot), text("UART Address", UartSlot),
          text("Port Speed", PortSpeedSlot)},
         {
             action("Change COM Port", changeComPort, "Change the COM Port Number"),
             action("Change IRQ Number", changeIrqNumber, "Change IRQ Number"),
             action("Change UART Address", changeUartAddress, "Change the UART address"),
             action("Change Port Speed", changePortSpeed, "Change the Port Speed"),
         });
}

}  // namespace

// The id is used as the index, so MenuId has to count from 0 and stay below MenuCount. Before
// buildMenus has run, the menu returned has no title and no items.
Menu& menuOf(MenuId id) { return Menus[static_cast<int>(id)]; }

// Opens the menu again as long as runMenu returns something other than 0, which it does with -1
// after an action ended the run. Escape, or an action that closes the menu, ends the loop. The
// caller therefore gets 0 in each case and does not learn of a -1.
int16_t runRepeatedly(Menu& menu) {
    while (runMenu(menu) != 0) {
    }
    return 0;
}

// Has to run before a menu is opened. It may be called again, for instance to switch developer
// mode, but not from an action of an open menu, whose entries would be replaced while the engine
// is using them. The order of the four calls is free, as each fills its own entries.
void buildMenus(bool developerMode) {
    buildMainMenu(developerMode);
    buildBotMenus();
    buildMapMenus();
    buildGameMenus();
}

}  // namespace menu
