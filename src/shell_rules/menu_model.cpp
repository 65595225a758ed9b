// The menu tables and the menu handler's matching.
#include "shell_rules/menu_model.hpp"

#include <array>
#include <cctype>
#include <utility>

#include "common/app_identity.hpp"

namespace ulvo::shell_rules {
namespace {

using Kind = MenuItem::Kind;
using enum NativeAction;

// The action is not passed, so it keeps its default of quit. Code that handles an item must
// therefore look at its kind before its action.
constexpr MenuItem custom(std::string_view id, std::string_view title,
                          std::string_view accelerator = {}) {
    return {Kind::custom, id, title, accelerator};
}
// Native items carry the titles the desktop shows for them in Korean.
constexpr MenuItem native(NativeAction action, std::string_view title,
                          std::string_view accelerator = {}) {
    // The id stays empty: a native item is told apart by its action alone and has no entry in the
    // event table below.
    return {Kind::native, {}, title, accelerator, action};
}
constexpr MenuItem separator{Kind::separator, {}, {}, {}};

constexpr std::array product_items{
    custom("about", "ULVO Vexil 정보 (About)..."),
    separator,
    custom("settings", "설정 (Settings)...", "CmdOrCtrl+,"),
    separator,
    custom("check_updates", "업데이트 확인..."),
    separator,
    native(hide, "ULVO Vexil 가리기"),
    native(hide_others, "기타 가리기"),
    native(show_all, "모두 보기"),
    separator,
    native(quit, "ULVO Vexil 종료", "CmdOrCtrl+Q"),
};
constexpr std::array file_items{
    custom("new_project", "새 프로젝트", "CmdOrCtrl+N"),
    custom("open", "열기...", "CmdOrCtrl+O"),
    separator,
    custom("save", "저장", "CmdOrCtrl+S"),
    separator,
    custom("close_window", "윈도우 닫기", "CmdOrCtrl+W"),
};
// Editing keys are left to the web view, which handles them in the focused field itself.
constexpr std::array edit_items{
    native(undo, "실행 취소"),       native(redo, "실행 복귀"), separator,
    native(cut, "오려두기"),         native(copy, "복사하기"),  native(paste, "붙여넣기"),
    native(select_all, "전체 선택"),
};
constexpr std::array view_items{
    custom("toggle_sidebar", "사이드바 토글", "CmdOrCtrl+S"),
    custom("show_logs", "로그 모니터", "CmdOrCtrl+L"),
    custom("show_terminal", "통합 터미널", "CmdOrCtrl+T"),
    separator,
    native(fullscreen, "전체 화면 시작", "F11"),
};
constexpr std::array window_items{
    native(minimize, "최소화"),
    native(zoom, "확대/축소"),
    separator,
    custom("front", "모두 앞으로 가져오기"),
};
constexpr std::array help_items{
    custom("docs", "ULVO 문서 보기"),
    custom("feedback", "피드백 보내기"),
};

// Each entry is a span over one of the arrays above, not a copy. The arrays have static storage,
// so the spans that menu_bar_model hands out stay valid for the whole run.
constexpr std::array<Submenu, 6> submenus{{
    {k_product_name, product_items},
    {"파일", file_items},
    {"편집", edit_items},
    {"보기", view_items},
    {"윈도우", window_items},
    {"도움말", help_items},
}};

constexpr std::array<TrayItem, 2> tray_items{{{"show", "ULVO 열기"}, {"quit", "종료"}}};

// The ids repeat those of the item tables by hand, so renaming one there without changing it here
// silently stops its event. Items such as "save" or "docs" have no row and emit nothing.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> menu_events{{
    {"about", "menu-about"},
    {"settings", "menu-settings"},
    {"toggle_sidebar", "menu-toggle-sidebar"},
    {"show_logs", "menu-show-logs"},
    {"show_terminal", "menu-show-terminal"},
}};

} // namespace

std::span<const Submenu> menu_bar_model() { return submenus; }

std::span<const TrayItem> tray_model() { return tray_items; }

std::optional<std::string_view> menu_event_for(std::string_view item_id) {
    for (const auto& [id, event] : menu_events) {
        if (id == item_id) return event;
    }
    return std::nullopt;
}

// Peels modifiers off the front one at a time, then matches what is left as the key. "CmdOrCtrl+,"
// gives "<Control>" and then ",", so the result is "<Control>comma". An unknown modifier makes the
// whole text fail instead of being dropped.
std::optional<std::string> gtk_accelerator(std::string_view accelerator) {
    std::string modifiers;
    while (true) {
        // For "CmdOrCtrl++" the first pass cuts at index 9 and leaves "+". Searching that from
        // index 1 finds nothing, so the loop ends with "+" as the key, named "plus" below.
        const std::size_t plus = accelerator.find('+', 1); // "+" itself may be the key
        if (plus == std::string_view::npos) break;
        const std::string_view part = accelerator.substr(0, plus);
        if (part == "CmdOrCtrl" || part == "Ctrl" || part == "Control")
            modifiers += "<Control>";
        else if (part == "Shift")
            modifiers += "<Shift>";
        else if (part == "Alt")
            modifiers += "<Alt>";
        else
            return std::nullopt;
        accelerator.remove_prefix(plus + 1);
    }
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> named_keys{{
        {",", "comma"},
        {".", "period"},
        {"+", "plus"},
        {"-", "minus"},
        {"/", "slash"},
        {";", "semicolon"},
    }};
    for (const auto& [text, name] : named_keys) {
        if (accelerator == text) return modifiers + std::string(name);
    }
    // The casts matter: the character functions are undefined for negative values, which a plain
    // char holding a UTF-8 byte can have.
    if (accelerator.size() == 1 && std::isalnum(static_cast<unsigned char>(accelerator[0]))) {
        return modifiers +
               static_cast<char>(std::tolower(static_cast<unsigned char>(accelerator[0])));
    }
    // A lone "F" was already taken above as the letter key, so at least one digit is required
    // here. "F11" passes through unchanged.
    if (accelerator.size() >= 2 && accelerator[0] == 'F' &&
        accelerator.find_first_not_of("0123456789", 1) == std::string_view::npos) {
        return modifiers + std::string(accelerator);
    }
    // An empty text ends up here too, so items without an accelerator yield nullopt, as does a
    // text ending in its modifier, such as "Ctrl+".
    return std::nullopt;
}

} // namespace ulvo::shell_rules
