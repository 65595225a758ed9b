// The menu tables and the matching of the menu handler.
#include <gtest/gtest.h>

#include <set>

#include "shell_rules/menu_model.hpp"

namespace ulvo::shell_rules {
namespace {

// Holds the expected menu bar, tray, menu events and accelerators, and compares the model with
// them. The menu bar is walked several times, each time for one aspect: submenu titles, the texts
// of custom items, then the sequence of item kinds. Order counts throughout, so moving an item
// fails a test just as renaming it does.
TEST(MenuModel, SubmenusInOrder) {
    std::vector<std::string_view> titles;
    for (const auto& submenu : menu_bar_model())
        titles.push_back(submenu.title);
    EXPECT_EQ(titles, (std::vector<std::string_view>{"ULVO Vexil", "파일", "편집", "보기", "윈도우",
                                                     "도움말"}));
}

// Native items and separators are filtered out here; their places are checked by the shape test.
// An empty accelerator means that the item has none.
TEST(MenuModel, CustomItemsWithTitlesAndAccelerators) {
    struct Row {
        std::string_view submenu, id, title, accelerator;
    };
    const Row expected[] = {
        {"ULVO Vexil", "about", "ULVO Vexil 정보 (About)...", ""},
        {"ULVO Vexil", "settings", "설정 (Settings)...", "CmdOrCtrl+,"},
        {"ULVO Vexil", "check_updates", "업데이트 확인...", ""},
        {"파일", "new_project", "새 프로젝트", "CmdOrCtrl+N"},
        {"파일", "open", "열기...", "CmdOrCtrl+O"},
        {"파일", "save", "저장", "CmdOrCtrl+S"},
        {"파일", "close_window", "윈도우 닫기", "CmdOrCtrl+W"},
        {"보기", "toggle_sidebar", "사이드바 토글", "CmdOrCtrl+S"},
        {"보기", "show_logs", "로그 모니터", "CmdOrCtrl+L"},
        {"보기", "show_terminal", "통합 터미널", "CmdOrCtrl+T"},
        {"윈도우", "front", "모두 앞으로 가져오기", ""},
        {"도움말", "docs", "ULVO 문서 보기", ""},
        {"도움말", "feedback", "피드백 보내기", ""},
    };
    std::vector<Row> found;
    for (const auto& submenu : menu_bar_model()) {
        for (const auto& item : submenu.items) {
            // The submenu title is stored with each item, so an item that moves to another submenu
            // is noticed even if the overall order stays the same.
            if (item.kind == MenuItem::Kind::custom)
                found.push_back({submenu.title, item.id, item.title, item.accelerator});
        }
    }
    // The sizes have to match before the loop, which indexes both lists with the same i.
    ASSERT_EQ(found.size(), std::size(expected));
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].submenu, expected[i].submenu) << i;
        EXPECT_EQ(found[i].id, expected[i].id) << i;
        EXPECT_EQ(found[i].title, expected[i].title) << i;
        EXPECT_EQ(found[i].accelerator, expected[i].accelerator) << i;
    }
}

// Each submenu is reduced to one character per item. The first, "c-c-c-nnn-n", is three custom
// items set apart by separators, then a group of three native items and a single one.
TEST(MenuModel, ItemShapesWithSeparatorsAndNativeItems) {
    // c: custom, n: native, -: separator
    const char* shapes[] = {"c-c-c-nnn-n", "cc-c-c", "nn-nnnn", "ccc-n", "nn-c", "cc"};
    std::size_t i = 0;
    for (const auto& submenu : menu_bar_model()) {
        std::string shape;
        for (const auto& item : submenu.items) {
            shape += item.kind == MenuItem::Kind::custom   ? 'c'
                     : item.kind == MenuItem::Kind::native ? 'n'
                                                           : '-';
        }
        // The shapes are matched by position, so a new or moved submenu needs its entry at the
        // same place in the list.
        EXPECT_EQ(shape, shapes[i++]) << submenu.title;
    }
}

TEST(MenuModel, FiveItemsEmitTheirEventTheRestNothing) {
    const std::pair<const char*, const char*> emitting[] = {
        {"about", "menu-about"},
        {"settings", "menu-settings"},
        {"toggle_sidebar", "menu-toggle-sidebar"},
        {"show_logs", "menu-show-logs"},
        {"show_terminal", "menu-show-terminal"},
    };
    for (const auto& [id, event] : emitting)
        EXPECT_EQ(menu_event_for(id), std::optional<std::string_view>(event));
    // Besides the items without an event, these are near misses: other case, a trailing space, a
    // shortened id, an empty one and an event name. Ids must match exactly.
    for (const char* id : {"check_updates", "new_project", "open", "save", "close_window", "front",
                           "docs", "feedback", "About", "about ", "show_log", "", "menu-about"}) {
        EXPECT_EQ(menu_event_for(id), std::nullopt) << id;
    }
}

TEST(MenuModel, TrayItems) {
    // Stops the test on a wrong size, since the lines below index both items.
    ASSERT_EQ(tray_model().size(), 2u);
    EXPECT_EQ(tray_model()[0].id, "show");
    EXPECT_EQ(tray_model()[0].title, "ULVO 열기");
    EXPECT_EQ(tray_model()[1].id, "quit");
    EXPECT_EQ(tray_model()[1].title, "종료");
}

TEST(MenuModel, AcceleratorsInGtkSyntax) {
    // Letters become lower case and punctuation takes its key name, so "CmdOrCtrl+," gives
    // "<Control>comma". In "CmdOrCtrl++" the last plus is the key itself. An unknown modifier, a
    // missing key or an unsupported key name such as Space gives no accelerator at all.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"CmdOrCtrl+,", "<Control>comma"},
        {"CmdOrCtrl+S", "<Control>s"},
        {"CmdOrCtrl+Shift+K", "<Control><Shift>k"},
        {"Alt+F4", "<Alt>F4"},
        {"F11", "F11"},
        {"CmdOrCtrl++", "<Control>plus"},
        {"Hyper+K", std::nullopt},
        {"CmdOrCtrl+", std::nullopt},
        {"CmdOrCtrl+Space", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, gtk] : cases)
        EXPECT_EQ(gtk_accelerator(text), gtk) << text;
}

} // namespace
} // namespace ulvo::shell_rules
