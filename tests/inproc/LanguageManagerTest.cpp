// The language manager: windows, controls and menus of this thread translated through a
// language file as they are created, re-translated on a switch, and put back as they go.
#include <doctest/doctest.h>
#include "i18n/LanguageManager.h"
#include "ids.h"
#include "tests/support/TempDir.h"
#include "tests/support/Ui.h"

#include <cwchar>
#include <string>
#include <vector>

namespace {
// Two languages. B lacks "Cancel" and "Help", so after a switch to B those show their
// creation-time texts, not A's translations.
const char kFileA[] =
    "[WindowText]\r\n"
    "Settings=Parametres\r\n"
    "Volume=Volume A\r\n"
    "OK=D'accord\r\n"
    "Cancel=Annuler\r\n"
    "About=A propos\r\n"
    "Device Version:=Version de l'adaptateur :\r\n"
    "VersionInfo=Version A\r\n"
    "[MenuText]\r\n"
    "File=Fichier\r\n"
    "Open=Ouvrir\r\n"
    "Exit=Quitter\r\n"
    "Help=Aide\r\n";
const char kFileB[] =
    "[WindowText]\r\n"
    "Settings=Installningar\r\n"
    "Volume=Volym\r\n"
    "OK=Okej\r\n"
    "About=Om\r\n"
    "VersionInfo=Version B\r\n"
    "[MenuText]\r\n"
    "File=Arkiv\r\n"
    "Open=Oppna\r\n"
    "Exit=Avsluta\r\n";

// Registered once per test process by RegisterFrameClass and shared by frames and the child in the
// destroy test.
const wchar_t kFrameClass[] = L"LanguageManagerTestFrame";

// What each frame showed as its own WM_DESTROY arrived, which is after the hook saw it.
std::vector<std::wstring> g_destroyLog;

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_DESTROY) {
        std::wstring seen = WindowText(hwnd);
        // Only top-level frames are asked for a menu: for a child, GetMenu returns its control id
        // instead.
        if (!(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) && GetMenu(hwnd))
            seen += L" " + DescribeMenu(GetMenu(hwnd));
        g_destroyLog.push_back(seen);
    }
    return DefWindowProcW(hwnd, message, wp, lp);
}

void RegisterFrameClass() {
    // RegisterClassW fails for a class name already registered, so the flag keeps later calls from
    // trying again. A failed first registration leaves the flag false, and the next call retries.
    static bool registered = false;
    if (registered) return;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kFrameClass;
    registered = RegisterClassW(&wc) != 0;
}

HWND NewFrame(const wchar_t* title, HMENU menu = nullptr) {
    RegisterFrameClass();
    return CreateWindowExW(0, kFrameClass, title, WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, menu,
                           GetModuleHandleW(nullptr), nullptr);
}

HWND NewChild(HWND parent, const wchar_t* cls, const wchar_t* text, int id) {
    // For a child, the hMenu argument carries the control id. The y offset grows with the id so
    // that siblings do not overlap.
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE, 10, 10 + id * 2, 100, 20, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

// A menu bar "File" (Open, separator, Exit) and "Help".
HMENU NewMenuBar() {
    // Ids 11, 12 and 13 are unique across the bar, so items can be told apart by command id.
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, 11, L"Open");
    AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(file, MF_STRING, 12, L"Exit");
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"File");
    AppendMenuW(bar, MF_STRING, 13, L"Help");
    return bar;
}

// A manager with its hook on this thread, removed the way start-up removes it.
class Hooked {
public:
    // A failed install stops the test at once, before anything relies on the hook. The destructor
    // removes the hook at the end of the scope.
    Hooked() { REQUIRE(languages.InstallHook()); }
    ~Hooked() { languages.RemoveHook(); }
    CLanguageManager languages;
};

// The language files of one test.
class Files {
public:
    std::wstring Write(const wchar_t* name, const std::string& text) const {
        const std::wstring path = m_dir / name;
        REQUIRE(WriteTextFile(path, text));
        return path;
    }

private:
    TempDir m_dir{L"lang"};
};

// Both files, the hook on this thread, and file A loaded.
struct LoadedA {
    Files files;
    // Members are initialized in declaration order, so both files exist before hooked installs the
    // hook. The languages reference binds only after hooked is built. Destruction runs in reverse,
    // removing the hook before the directory goes.
    const std::wstring a = files.Write(L"a.ini", kFileA);
    const std::wstring b = files.Write(L"b.ini", kFileB);
    Hooked hooked;
    CLanguageManager& languages = hooked.languages;

    // The body runs after every member is built, so file A loads with the hook already in place.
    LoadedA() { REQUIRE(languages.LoadLanguageFile(a.c_str())); }
};

// Returns TRUE only for WM_INITDIALOG; every other message gets the default dialog handling.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

using Handles = std::vector<HWND>;

// The registered windows, less the thread's default IME window: the system creates that one
// along with the first top-level window of the thread, and it is registered like any other.
Handles Registered(const CLanguageManager& languages) {
    Handles ours;
    for (HWND hwnd : languages.RegisteredWindows()) {
        // The filter compares class names, so any window of class "IME" is dropped, not only the
        // default IME window.
        if (ClassNameOf(hwnd) != L"IME") ours.push_back(hwnd);
    }
    return ours;
}
}  // namespace

TEST_CASE("language: windows created before any file is loaded are registered as they are and translated by a load") {
    Files files;
    const std::wstring a = files.Write(L"a.ini", kFileA), b = files.Write(L"b.ini", kFileB);
    Hooked hooked;
    CLanguageManager& languages = hooked.languages;

    ScopedWindow early(NewFrame(L"Settings"));
    REQUIRE(early.get());
    const HWND earlyButton = NewChild(early, L"BUTTON", L"OK", 1);
    CHECK(WindowText(early) == L"Settings");
    CHECK(WindowText(earlyButton) == L"OK");
    // Windows created with no file loaded are still registered, in creation order, with their
    // texts untouched.
    CHECK(Registered(languages) == Handles{early, earlyButton});

    // A first load translates the windows registered before it, working from their creation texts.
    REQUIRE(languages.LoadLanguageFile(a.c_str()));
    CHECK(std::wstring(languages.CurrentFile()) == a);
    CHECK(WindowText(early) == L"Parametres");
    CHECK(WindowText(earlyButton) == L"D'accord");

    REQUIRE(languages.LoadLanguageFile(b.c_str()));
    CHECK(WindowText(early) == L"Installningar");
}

TEST_CASE_FIXTURE(
    LoadedA, "language: a window and its controls are translated on creation and again from their creation texts") {
    ScopedWindow frame(NewFrame(L"Settings"));
    const HWND label = NewChild(frame, L"STATIC", L"Volume", 1);
    const HWND ok = NewChild(frame, L"BUTTON", L"OK", 2);
    const HWND cancel = NewChild(frame, L"BUTTON", L"Cancel", 3);
    const HWND unknown = NewChild(frame, L"STATIC", L"Not in any file", 4);
    struct Expect {
        const char* name;
        HWND hwnd;
        const wchar_t* inA;
        const wchar_t* inB;
    };
    const Expect expected[] = {
        {"frame", frame, L"Parametres", L"Installningar"},
        {"label", label, L"Volume A", L"Volym"},
        {"OK", ok, L"D'accord", L"Okej"},
        {"Cancel, missing from B", cancel, L"Annuler", L"Cancel"},
        {"a text in no file", unknown, L"Not in any file", L"Not in any file"},
    };
    SUBCASE("on creation") {
        for (const Expect& e : expected) {
            CAPTURE(e.name);
            CHECK(WindowText(e.hwnd) == e.inA);
        }
    }
    SUBCASE("after a switch") {
        REQUIRE(languages.LoadLanguageFile(b.c_str()));
        for (const Expect& e : expected) {
            CAPTURE(e.name);
            CHECK(WindowText(e.hwnd) == e.inB);
        }
    }
    SUBCASE("after a switch back") {
        // Each switch translates from the creation texts, so going from A to B and back to A shows
        // A's texts again.
        REQUIRE(languages.LoadLanguageFile(b.c_str()));
        REQUIRE(languages.LoadLanguageFile(a.c_str()));
        for (const Expect& e : expected) {
            CAPTURE(e.name);
            CHECK(WindowText(e.hwnd) == e.inA);
        }
    }
}

TEST_CASE_FIXTURE(LoadedA, "language: a dialog's caption and controls are translated as the dialog is built") {
    ScopedWindow box(
        CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ABOUTBOX), nullptr, PlainDialogProc, 0));
    REQUIRE(box.get());
    CHECK(WindowText(box) == L"A propos");
    CHECK(WindowText(GetDlgItem(box, IDOK)) == L"D'accord");
    CHECK(WindowText(GetDlgItem(box, IDC_ABOUT_DEVICE_LABEL)) == L"Version de l'adaptateur :");
    CHECK(WindowText(GetDlgItem(box, IDC_ABOUT_COPYRIGHT)) == L"Copyright");

    // The about box's way of keeping its data fields out of translation.
    for (int id : {IDC_ABOUT_VERSION, IDC_ABOUT_COPYRIGHT, IDC_ABOUT_DEVICE_LABEL, IDC_ABOUT_DEVICE_NUMBER})
        hooked.languages.ForgetWindow(GetDlgItem(box, id));
    // Forgetting a control puts its creation text back ("Device Version:") and keeps it out of
    // later switches. That is why the "3.0.1" set next survives the switch to B.
    CHECK(WindowText(GetDlgItem(box, IDC_ABOUT_DEVICE_LABEL)) == L"Device Version:");
    CHECK(WindowText(GetDlgItem(box, IDC_ABOUT_VERSION)) == L"VersionInfo");
    SetDlgItemTextW(box, IDC_ABOUT_VERSION, L"3.0.1");

    REQUIRE(hooked.languages.LoadLanguageFile(b.c_str()));
    CHECK(WindowText(box) == L"Om");
    CHECK(WindowText(GetDlgItem(box, IDOK)) == L"Okej");
    CHECK(WindowText(GetDlgItem(box, IDC_ABOUT_DEVICE_LABEL)) == L"Device Version:");
    CHECK(WindowText(GetDlgItem(box, IDC_ABOUT_VERSION)) == L"3.0.1");
}

TEST_CASE_FIXTURE(LoadedA, "language: a switch shows the translation of the creation text, not of a text set later") {
    ScopedWindow frame(NewFrame(L"Settings"));
    const HWND label = NewChild(frame, L"STATIC", L"Volume", 1);

    // A text set after creation does not count: the label shows "OK", yet the switch gives
    // "Volym", the translation of its creation text "Volume".
    SetWindowTextW(label, L"OK");
    SetWindowTextW(frame, L"Anything");
    REQUIRE(hooked.languages.LoadLanguageFile(b.c_str()));
    CHECK(WindowText(label) == L"Volym");
    CHECK(WindowText(frame) == L"Installningar");
}

TEST_CASE_FIXTURE(LoadedA, "language: a window created without text is never registered or translated") {
    // Windows created with empty text stay unregistered, so texts set later are never translated.
    ScopedWindow frame(NewFrame(L""));
    const HWND label = NewChild(frame, L"STATIC", L"", 1);
    CHECK(Registered(hooked.languages).empty());

    SetWindowTextW(frame, L"Settings");
    SetWindowTextW(label, L"Volume");
    REQUIRE(hooked.languages.LoadLanguageFile(b.c_str()));
    CHECK(WindowText(frame) == L"Settings");
    CHECK(WindowText(label) == L"Volume");
    CHECK(Registered(hooked.languages).empty());
}

TEST_CASE("language: a destroyed window shows its untranslated text and menu before it goes") {
    Files files;
    const std::wstring a = files.Write(L"a.ini", kFileA);
    Hooked hooked;
    REQUIRE(hooked.languages.LoadLanguageFile(a.c_str()));
    // The log is global and shared by every test that destroys a frame, so it is emptied before
    // this one.
    g_destroyLog.clear();
    {
        ScopedWindow frame(NewFrame(L"Settings", NewMenuBar()));
        RegisterFrameClass();
        // The child uses the frame class, so FrameProc logs its destruction too. Being WS_CHILD,
        // it adds no menu to its entry.
        const HWND child = CreateWindowExW(0, kFrameClass, L"Volume", WS_CHILD, 0, 0, 10, 10, frame, nullptr,
                                           GetModuleHandleW(nullptr), nullptr);
        REQUIRE(child);
        CHECK(WindowText(frame) == L"Parametres");
        CHECK(WindowText(child) == L"Volume A");
        CHECK(Registered(hooked.languages) == Handles{frame, child});
        // The bar and the File submenu count as two menus.
        CHECK(hooked.languages.RegisteredMenuCount() == 2);
    }
    // The parent's WM_DESTROY comes before its children's.
    REQUIRE(g_destroyLog.size() == 2);
    // The frame logs its creation text and its English menu, so the manager had restored both
    // before the frame's own procedure ran.
    CHECK(g_destroyLog[0] == L"Settings File[Open|-|Exit]|Help");
    CHECK(g_destroyLog[1] == L"Volume");
    CHECK(Registered(hooked.languages).empty());
    CHECK(hooked.languages.RegisteredMenuCount() == 0);
}

TEST_CASE_FIXTURE(LoadedA, "language: ForgetWindow") {
    ScopedWindow frame(NewFrame(L"Settings"));
    const HWND label = NewChild(frame, L"STATIC", L"Volume", 1);
    REQUIRE(Registered(languages) == Handles{frame, label});

    SUBCASE("ignores what is not a window") {
        HWND gone = NewFrame(L"OK");
        DestroyWindow(gone);
        // A null handle, a destroyed window and an arbitrary number all leave the registrations as
        // they were.
        for (HWND notWindow : {HWND(nullptr), gone, reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7ffe))}) {
            CAPTURE(notWindow);
            languages.ForgetWindow(notWindow);
            CHECK(Registered(languages) == Handles{frame, label});
        }
    }
    SUBCASE("puts the creation text back and forgets the window") {
        languages.ForgetWindow(label);
        CHECK(WindowText(label) == L"Volume");
        CHECK(Registered(languages) == Handles{frame});
        languages.ForgetWindow(label);  // a second time: nothing left to do
        CHECK(Registered(languages) == Handles{frame});
    }
    SUBCASE("keeps the window out of later switches, and only that window") {
        languages.ForgetWindow(label);
        REQUIRE(languages.LoadLanguageFile(b.c_str()));
        CHECK(WindowText(label) == L"Volume");
        CHECK(WindowText(frame) == L"Installningar");
    }
}

TEST_CASE_FIXTURE(LoadedA, "language: a top-level window's menu is translated, re-translated and restored") {
    ScopedWindow frame(NewFrame(L"Settings", NewMenuBar()));
    const HMENU bar = GetMenu(frame);
    REQUIRE(bar);

    SUBCASE("translated on creation, the submenu registered under its own handle") {
        // The submenu's texts are recorded under its own handle, so it has an entry of its own.
        CHECK(languages.RegisteredMenuCount() == 2);
        // "File" is looked up after its submenu's items, whose lookups share the buffer.
        CHECK(DescribeMenu(bar) == L"Fichier[Ouvrir|-|Quitter]|Aide");
    }
    SUBCASE("re-translated on a switch") {
        REQUIRE(languages.LoadLanguageFile(b.c_str()));
        // "Help" stays English because B lacks it, and the switch starts from the recorded
        // creation text, not from A's "Aide".
        CHECK(DescribeMenu(bar) == L"Arkiv[Oppna|-|Avsluta]|Help");
    }
    SUBCASE("restored, with the window's text, when the window is forgotten") {
        REQUIRE(languages.LoadLanguageFile(b.c_str()));
        // Forgetting the frame also restores its menu and drops both menu entries, taking the
        // count from 2 to 0.
        languages.ForgetWindow(frame);
        CHECK(DescribeMenu(bar) == L"File[Open|-|Exit]|Help");
        CHECK(WindowText(frame) == L"Settings");
        CHECK(languages.RegisteredMenuCount() == 0);
        CHECK(Registered(languages).empty());
    }
}

TEST_CASE("language: a child's menu handle is its control id and never taken for a menu") {
    Files files;
    const std::wstring b = files.Write(L"b.ini", kFileB);
    Hooked hooked;
    CLanguageManager& languages = hooked.languages;
    REQUIRE(languages.LoadLanguageFile(b.c_str()));
    ScopedWindow frame(NewFrame(L"Settings", NewMenuBar()));
    // With the frame's menus forgotten, any menu counted afterwards could only come from the
    // child's creation.
    languages.ForgetWindow(frame);
    REQUIRE(languages.RegisteredMenuCount() == 0);

    const HWND child = NewChild(frame, L"BUTTON", L"OK", 1);
    CHECK_MESSAGE(languages.RegisteredMenuCount() == 0, "the child's id 1 is not registered as a menu");
    CHECK(WindowText(child) == L"Okej");
}

TEST_CASE("language: a top-level window without text still has its menu registered") {
    Files files;
    const std::wstring a = files.Write(L"a.ini", kFileA);
    Hooked hooked;
    REQUIRE(hooked.languages.LoadLanguageFile(a.c_str()));
    // A frame with empty text is not registered, but its menu bar and submenu are registered and
    // translated all the same.
    ScopedWindow frame(NewFrame(L"", NewMenuBar()));
    CHECK(Registered(hooked.languages).empty());
    CHECK(hooked.languages.RegisteredMenuCount() == 2);
    CHECK(DescribeMenu(GetMenu(frame)) == L"Fichier[Ouvrir|-|Quitter]|Aide");
}

TEST_CASE("language: TranslateMenu translates the tray popup and its submenus without registering them") {
    Files files;
    const std::wstring fr = files.Write(L"fr.ini",
                                        "[MenuText]\r\n"
                                        "  Select Language=\"  Langue\"\r\n"
                                        "  Exit=\"  Quitter\"\r\n"
                                        "  Help=\"  Aide\"\r\n"
                                        "English=Anglais\r\n");
    const std::wstring other = files.Write(L"other.ini", "[MenuText]\r\n  Exit=\"  Sluta\"\r\n");
    Hooked hooked;
    CLanguageManager& languages = hooked.languages;
    REQUIRE(languages.LoadLanguageFile(fr.c_str()));

    const HMENU resource = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TRAYMENU));
    REQUIRE(resource);
    const HMENU popup = GetSubMenu(resource, 0);
    const HMENU languagesMenu = GetSubMenu(popup, 0);
    // Items appended after loading are translated as well when the popup is translated: "English"
    // becomes "Anglais", while "Svenska" has no entry.
    AppendMenuW(languagesMenu, MF_STRING, 1, L"English");
    AppendMenuW(languagesMenu, MF_STRING, 2, L"Svenska");

    CHECK(languages.TranslateMenu(popup));
    CHECK(DescribeMenu(popup) ==
          L"  Langue[-|Anglais|Svenska]|-|  Advanced|-|  Configure|-|  Aide|-|  Update|-|  About|-|  Quitter");
    CHECK(languages.RegisteredMenuCount() == 0);

    // TranslateMenu does not register the popup, so loading another file leaves item 12 as "
    // Quitter" instead of "  Sluta".
    REQUIRE(languages.LoadLanguageFile(other.c_str()));
    CHECK(MenuItemText(popup, 12) == L"  Quitter");
    // Destroying the loaded menu also frees its popup and submenus.
    DestroyMenu(resource);
}

TEST_CASE("language: a menu is translated down to 32 levels of submenus below it, and no deeper") {
    // The walk stops at a fixed depth, so that a menu that contains itself cannot run it away.
    Files files;
    Hooked hooked;
    REQUIRE(hooked.languages.LoadLanguageFile(files.Write(L"fr.ini", "[MenuText]\r\nOpen=Ouvrir\r\n").c_str()));
    // levels[0] is the menu handed over; each level's one item opens the next, the last is plain.
    const size_t kLevels = 35;
    std::vector<HMENU> levels;
    for (size_t i = 0; i < kLevels; ++i) levels.push_back(CreatePopupMenu());
    for (size_t i = 0; i + 1 < kLevels; ++i)
        REQUIRE(AppendMenuW(levels[i], MF_POPUP, reinterpret_cast<UINT_PTR>(levels[i + 1]), L"Open"));
    REQUIRE(AppendMenuW(levels[kLevels - 1], MF_STRING, 1, L"Open"));

    CHECK(hooked.languages.TranslateMenu(levels[0]));
    struct Case {
        size_t level;
        const wchar_t* text;
    };
    // Level 32 is 32 submenu levels below level 0 and is still translated; levels 33 and 34 are
    // left as written.
    const Case cases[] = {{0, L"Ouvrir"}, {31, L"Ouvrir"}, {32, L"Ouvrir"}, {33, L"Open"}, {34, L"Open"}};
    for (const Case& c : cases) {
        CAPTURE(c.level);
        CHECK_MESSAGE(MenuItemText(levels[c.level], 0) == c.text,
                      (c.level <= 32 ? "a level within reach was expected translated" : "a level beyond it untouched"));
    }
    DestroyMenu(levels[0]);  // and every level below with it
}

TEST_CASE("language: percent signs in WindowText are shown as written except a doubled one") {
    struct Case {
        const wchar_t* value;
        const wchar_t* shown;
    };
    // Only a doubled percent sign collapses, working from the left: "%%%" gives one '%' for the
    // pair, and the lone last one is kept, giving "%%".
    const Case cases[] = {
        {L"100%%", L"100%"},        {L"%%%%", L"%%"},       {L"%%%", L"%%"},
        {L"a%%b%sc", L"a%b%sc"},    {L"%s", L"%s"},         {L"%n", L"%n"},
        {L"%ls%S%hs", L"%ls%S%hs"}, {L"%d%d%d", L"%d%d%d"}, {L"%*.*f%p%x", L"%*.*f%p%x"},
        {L"100%", L"100%"},         {L"%", L"%"},           {L"", L""},
        {L"plain", L"plain"},
    };
    for (const Case& c : cases) {
        CAPTURE(std::wstring(c.value));
        wchar_t out[260];
        FormatWindowText(c.value, out, 260);
        CHECK(std::wstring(out) == c.shown);
    }
}

TEST_CASE("language: the WindowText formatter never writes past its buffer") {
    struct Case {
        const wchar_t* value;
        size_t units;
        const wchar_t* shown;
    };
    // units is the buffer size, terminator included. "abcdef" in 4 gives "abc". In "ab%%" the
    // collapsed '%' would need a fourth unit, so 3 gives "ab". A size of 1 leaves room only for
    // the terminator, and a null value gives an empty string.
    const Case cases[] = {
        {L"abcdef", 4, L"abc"}, {L"abc", 4, L"abc"},   {L"%%%%%%", 3, L"%%"},
        {L"ab%%", 3, L"ab"},    {L"anything", 1, L""}, {nullptr, 8, L""},
    };
    for (const Case& c : cases) {
        CAPTURE(c.units);
        wchar_t out[16];
        // The '#' fill shows any write at or past units.
        for (wchar_t& u : out) u = L'#';
        FormatWindowText(c.value, out, c.units);
        CHECK(std::wstring(out) == c.shown);
        for (size_t i = c.units; i < 16; ++i) CHECK(out[i] == L'#');
    }
    // 5000 percent signs collapse to 2500, which the 260-unit buffer cuts to 259.
    std::wstring huge(5000, L'%');
    wchar_t out[260];
    FormatWindowText(huge.c_str(), out, 260);
    CHECK(std::wstring(out) == std::wstring(259, L'%'));
}

TEST_CASE("language: percent sequences reach windows as written and menus verbatim") {
    Files files;
    const std::wstring file = files.Write(L"p.ini",
                                          "[WindowText]\r\n"
                                          "Hundred=100%% sure\r\n"
                                          "S=%s\r\n"
                                          "N=%n\r\n"
                                          "D=%d%d%d\r\n"
                                          "Trailing=100%\r\n"
                                          "Lone=%\r\n"
                                          "[MenuText]\r\n"
                                          "Hundred=100%% sure\r\n"
                                          "S=%s\r\n");
    Hooked hooked;
    REQUIRE(hooked.languages.LoadLanguageFile(file.c_str()));

    struct Case {
        const wchar_t* key;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {L"Hundred", L"100% sure"}, {L"S", L"%s"},          {L"N", L"%n"},
        {L"D", L"%d%d%d"},          {L"Trailing", L"100%"}, {L"Lone", L"%"},
    };
    SUBCASE("a window shows the WindowText value as written, a doubled percent sign as one") {
        for (const Case& c : cases) {
            CAPTURE(std::wstring(c.key));
            ScopedWindow frame(NewFrame(c.key));
            CHECK(WindowText(frame) == c.shown);
        }
    }
    SUBCASE("a menu shows the MenuText value verbatim") {
        const HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, 1, L"Hundred");
        AppendMenuW(menu, MF_STRING, 2, L"S");
        hooked.languages.TranslateMenu(menu);
        // MenuText values skip the percent handling, so "100%% sure" keeps both signs.
        CHECK(MenuItemText(menu, 0) == L"100%% sure");
        CHECK(MenuItemText(menu, 1) == L"%s");
        DestroyMenu(menu);
    }
}

TEST_CASE("language: a value longer than 259 characters is cut to 259") {
    const std::string longValue(400, 'v');
    Files files;
    const std::wstring file =
        files.Write(L"long.ini", "[WindowText]\r\nLong=" + longValue + "\r\n[MenuText]\r\nLong=" + longValue + "\r\n");
    Hooked hooked;
    REQUIRE(hooked.languages.LoadLanguageFile(file.c_str()));
    ScopedWindow frame(NewFrame(L"Long"));
    CHECK(WindowText(frame) == std::wstring(259, L'v'));

    const HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, L"Long");
    hooked.languages.TranslateMenu(menu);
    CHECK(MenuItemText(menu, 0) == std::wstring(259, L'v'));
    DestroyMenu(menu);
    // The lookup itself returns the value cut to 259 units, the same text the window and the menu
    // show.
    CHECK(std::wstring(hooked.languages.LookUpText(L"WindowText", L"Long")).size() == 259);
}

TEST_CASE("language: a failed load") {
    Files files;
    const std::wstring a = files.Write(L"a.ini", kFileA);
    Hooked hooked;
    CLanguageManager& languages = hooked.languages;
    REQUIRE(languages.LoadLanguageFile(a.c_str()));
    ScopedWindow before(NewFrame(L"Settings", NewMenuBar()));
    CHECK(WindowText(before) == L"Parametres");

    const std::wstring missing = a + L".missing";
    CHECK_FALSE(languages.LoadLanguageFile(missing.c_str()));

    // The failed path is still recorded as the current file.
    SUBCASE("names the file it tried as the current one") { CHECK(std::wstring(languages.CurrentFile()) == missing); }
    SUBCASE("keeps the texts already shown") {
        CHECK(WindowText(before) == L"Parametres");
        CHECK(DescribeMenu(GetMenu(before)) == L"Fichier[Ouvrir|-|Quitter]|Aide");
    }
    // After a failed load, nothing is translated: new windows and menus keep their texts, and a
    // lookup returns its key.
    SUBCASE("leaves later windows and lookups untranslated") {
        ScopedWindow after(NewFrame(L"Settings", NewMenuBar()));
        CHECK(WindowText(after) == L"Settings");
        CHECK(DescribeMenu(GetMenu(after)) == L"File[Open|-|Exit]|Help");
        CHECK(std::wstring(languages.LookUpText(L"WindowText", L"OK")) == L"OK");
    }
}

TEST_CASE("language: lookups ignore case in section and key names") {
    Files files;
    const std::wstring file = files.Write(L"case.ini", "[windowTEXT]\r\nsettings=Parametres\r\n");
    CLanguageManager languages;
    REQUIRE(languages.LoadLanguageFile(file.c_str()));
    // Keys match whatever their case, and so does the section name checked below.
    for (const wchar_t* key : {L"Settings", L"SETTINGS", L"settings", L"sEtTiNgS"}) {
        CAPTURE(std::wstring(key));
        CHECK(std::wstring(languages.LookUpText(L"WindowText", key)) == L"Parametres");
    }
    CHECK(std::wstring(languages.LookUpText(L"WINDOWTEXT", L"settings")) == L"Parametres");
}

TEST_CASE("language: blanks around keys do not count; only quoted values keep their own") {
    // The tray menu's resource texts start with two blanks. The INI functions trim blanks
    // around every key, so a key matches with or without them; a value keeps leading blanks
    // only inside quotes, which is how the language files must write them.
    Files files;
    const std::wstring file = files.Write(L"blanks.ini",
                                          "[MenuText]\r\n"
                                          "  Exit=\"  Quitter\"\r\n"
                                          "Help=\"  Aide\"\r\n"
                                          "  About=  A propos\r\n");
    CLanguageManager languages;
    REQUIRE(languages.LoadLanguageFile(file.c_str()));
    struct Case {
        const wchar_t* key;
        const wchar_t* found;
    };
    const Case cases[] = {
        {L"  Exit", L"  Quitter"},
        {L"Exit", L"  Quitter"},
        {L"  Help", L"  Aide"},
        {L"  About", L"A propos"},
        // Not in the file: the key comes back as the default, leading blanks and all.
        {L"  Update", L"  Update"},
        // ... but the INI functions drop a default's trailing blanks.
        {L"Update  ", L"Update"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        CAPTURE(std::wstring(c.key));
        CHECK(std::wstring(languages.LookUpText(L"MenuText", c.key)) == c.found);
    }
}

TEST_CASE("language: with no file loaded, or a null key, a lookup finds nothing") {
    CLanguageManager languages;
    CHECK(std::wstring(languages.CurrentFile()).empty());
    // With no file, a lookup returns the key itself, while a null key or a null section gives an
    // empty string.
    CHECK(std::wstring(languages.LookUpText(L"WindowText", L"Settings")) == L"Settings");
    CHECK(std::wstring(languages.LookUpText(L"WindowText", nullptr)).empty());
    CHECK(std::wstring(languages.LookUpText(nullptr, L"Settings")).empty());
}

TEST_CASE("language: a relative path is made absolute against the current directory") {
    Files files;
    const std::wstring a = files.Write(L"a.ini", kFileA);
    const std::wstring dir = a.substr(0, a.rfind(L'\\'));
    wchar_t saved[MAX_PATH] = L"";
    // The current directory is saved here and restored at the end, so later tests see the
    // directory they started with.
    GetCurrentDirectoryW(MAX_PATH, saved);
    REQUIRE(SetCurrentDirectoryW(dir.c_str()));

    CLanguageManager languages;
    // All three forms resolve to the same absolute path, the one the file was written to.
    for (const wchar_t* relative : {L"a.ini", L".\\a.ini", L"sub\\..\\a.ini"}) {
        CAPTURE(std::wstring(relative));
        CHECK(languages.LoadLanguageFile(relative));
        CHECK(std::wstring(languages.CurrentFile()) == a);
        CHECK(std::wstring(languages.LookUpText(L"WindowText", L"OK")) == L"D'accord");
    }
    CHECK_FALSE(languages.LoadLanguageFile(L"none.ini"));
    // A failed load still records the path made absolute against the current directory.
    CHECK(std::wstring(languages.CurrentFile()) == dir + L"\\none.ini");
    SetCurrentDirectoryW(saved);
}

TEST_CASE("language: a path that does not fit 259 characters is not loaded and nothing is found") {
    Files files;
    const std::wstring a = files.Write(L"a.ini", kFileA);
    wchar_t saved[MAX_PATH] = L"";
    GetCurrentDirectoryW(MAX_PATH, saved);
    wchar_t cwd[MAX_PATH] = L"";
    GetCurrentDirectoryW(MAX_PATH, cwd);
    std::wstring base = cwd;
    if (base.back() != L'\\') base += L'\\';

    struct Case {
        const char* name;
        std::wstring path;
        std::wstring current;
    };
    // MAX_PATH is 260 with the terminator, so 259 characters is the longest path that fits.
    const std::wstring fits = L"C:\\" + std::wstring(256, L'x');     // 259 characters
    const std::wstring tooLong = L"C:\\" + std::wstring(257, L'x');  // 260
    // base ends in a backslash, so joining it to 260 - base.size() characters gives exactly 260.
    const std::wstring relativeTooLong(260 - base.size(), L'y');     // 260 once made absolute
    const std::wstring relativeFits(259 - base.size(), L'y');
    const Case cases[] = {
        {"259 characters", fits, fits.c_str()},
        {"260 characters", tooLong, L""},
        {"far too long", L"C:\\" + std::wstring(5000, L'x'), L""},
        {"relative, 259 when absolute", relativeFits, base + relativeFits},
        {"relative, 260 when absolute", relativeTooLong, L""},
        {"empty", L"", L""},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.name));
        CLanguageManager languages;
        REQUIRE(languages.LoadLanguageFile(a.c_str()));
        CHECK_FALSE(languages.LoadLanguageFile(c.path.c_str()));
        CHECK(std::wstring(languages.CurrentFile()) == c.current);
        CHECK(std::wstring(languages.LookUpText(L"WindowText", L"OK")) == L"OK");
    }
    CLanguageManager languages;
    // A null path fails like an empty one and leaves the current file empty.
    CHECK_FALSE(languages.LoadLanguageFile(nullptr));
    CHECK(std::wstring(languages.CurrentFile()).empty());
    SetCurrentDirectoryW(saved);
}

TEST_CASE("language: a UTF-16 language file with a byte-order mark is read") {
    const std::wstring text = L"\xFEFF[WindowText]\r\nSettings=R\x00E9glages \x03A9\r\n";
    TempDir dir(L"lang");
    const std::wstring path = dir / L"utf16.ini";
    // The UTF-16 text is written as raw bytes, byte-order mark included; wchar_t is 16 bits on
    // Windows, so size × 2 bytes are written.
    REQUIRE(WriteBinaryFile(path, text.data(), text.size() * sizeof(wchar_t)));
    Hooked hooked;
    REQUIRE(hooked.languages.LoadLanguageFile(path.c_str()));
    ScopedWindow frame(NewFrame(L"Settings"));
    CHECK(WindowText(frame) == L"R\x00E9glages \x03A9");
}

TEST_CASE("language: windows created after the hook is removed are left alone") {
    Files files;
    const std::wstring a = files.Write(L"a.ini", kFileA);
    CLanguageManager languages;
    REQUIRE(languages.LoadLanguageFile(a.c_str()));
    REQUIRE(languages.InstallHook());
    // The hook handle is set while the hook is installed and null once it is removed.
    CHECK(languages.HookHandle() != nullptr);
    languages.RemoveHook();
    CHECK(languages.HookHandle() == nullptr);

    ScopedWindow frame(NewFrame(L"Settings"));
    CHECK(WindowText(frame) == L"Settings");
    CHECK(Registered(languages).empty());
}

TEST_CASE_FIXTURE(LoadedA, "language: thousands of windows come and go and leave nothing registered") {
    ScopedWindow lasting(NewFrame(L"Settings"));

    for (int i = 0; i < 2000; ++i) {
        ScopedWindow frame(NewFrame(L"Settings", NewMenuBar()));
        NewChild(frame, L"BUTTON", L"OK", 1);
        NewChild(frame, L"STATIC", L"Volume", 2);
        // Loads happen at i = 50, 150, …, 1950. (i / 100) % 2 is 0 at 50, loading B, and 1 at 150,
        // loading A; the two alternate from there, ending with A at 1950. The 4 registered windows
        // are lasting, this frame and its two children.
        if (i % 100 == 50) {
            REQUIRE(languages.LoadLanguageFile((i / 100) % 2 ? a.c_str() : b.c_str()));
            REQUIRE(Registered(languages).size() == 4);
            REQUIRE(languages.RegisteredMenuCount() == 2);
        }
    }
    // Every window destroyed in the loop has been unregistered, leaving only the lasting frame.
    CHECK(Registered(languages) == Handles{lasting});
    // The IME window is included here, and every registered handle must still be a live window.
    for (HWND hwnd : languages.RegisteredWindows()) CHECK(IsWindow(hwnd));
    CHECK(languages.RegisteredMenuCount() == 0);
    CHECK(WindowText(lasting) == L"Parametres");  // the last switch, at 1950, was back to A
}
