// The list box class: items with texts or data, one selection, a top index,
// fixed-height rows drawn by the list or by its parent (owner draw).

#include "platform/winsys/internal/WindowSystem.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace platform {

namespace {

// One row: `text` for lists that hold strings, `data` for the value given at insertion in lists
// without strings, or set later by LB_SETITEMDATA.
struct Item
{
    std::string text;
    ULONG_PTR data = 0;
};

// Per-window list state. `top` is the index of the first visible row, `sel` is -1 when nothing is
// selected, and `itemHeight` is the row height in pixels (13 until measured). `tracking` is true
// while a button press drags the selection.
struct ListState : ControlState
{
    std::vector<Item> items;
    int top = 0;
    int sel = -1;
    int itemHeight = 13;
    bool tracking = false;
    bool focused = false;
};

ListState& State(HWND h)
{
    return ControlStateOf<ListState>(h);
}

bool OwnerDraw(HWND h)
{
    return (h->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}

// A list that is not owner-drawn always holds strings. An owner-drawn list holds them only with
// LBS_HASSTRINGS; otherwise the insert lParam is kept as item data.
bool HasStrings(HWND h)
{
    return !OwnerDraw(h) || (h->style & LBS_HASSTRINGS);
}

int Count(HWND h)
{
    return static_cast<int>(State(h).items.size());
}

int VisibleRows(HWND h)
{
    RECT rc;
    GetClientRect(h, &rc);
    int ih = std::max(State(h).itemHeight, 1);
    // Counts whole rows only: a client height of 100 with rows of 13 gives 7. The max(…, 1) guards
    // against a zero row height.
    return rc.bottom / ih;
}

int MaxTop(HWND h)
{
    // The largest top that still fills the view: 20 items and 7 rows give 13. With fewer items
    // than rows it is 0.
    return std::max(0, Count(h) - std::max(VisibleRows(h), 1));
}

// The height of a row of the control's font.
int FontHeight(HWND h)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(ControlFont(h)));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    // Falls back to 13 when the font reports no height.
    return tm.tmHeight > 0 ? static_cast<int>(tm.tmHeight) : 13;
}

void Redraw(HWND h)
{
    InvalidateRect(h, nullptr, TRUE);
}

void Notify(HWND h, UINT code)
{
    // The parent is told only when the list has LBS_NOTIFY.
    if (h->style & LBS_NOTIFY)
        NotifyParent(h, code);
}

void EnsureVisible(HWND h, int index)
{
    ListState& st = State(h);
    int rows = std::max(VisibleRows(h), 1);
    // Scrolls as little as needed. With top 0 and 7 rows, index 10 moves the top to 4 so that it
    // becomes the last visible row.
    if (index < st.top)
        st.top = index;
    else if (index >= st.top + rows)
        st.top = index - rows + 1;
    st.top = std::clamp(st.top, 0, MaxTop(h));
}

void DeleteItemNotify(HWND h, int index)
{
    // Only owner-drawn lists with a parent get WM_DELETEITEM. Callers send it before erasing,
    // because it reads the item's data.
    if (!OwnerDraw(h) || !h->parent)
        return;
    DELETEITEMSTRUCT dis;
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = static_cast<UINT>(h->id);
    dis.itemID = static_cast<UINT>(index);
    dis.hwndItem = h;
    dis.itemData = State(h).items[static_cast<size_t>(index)].data;
    SendMessage(h->parent, WM_DELETEITEM, h->id, reinterpret_cast<LPARAM>(&dis));
}

int Insert(HWND h, int index, LPARAM lp)
{
    ListState& st = State(h);
    Item item;
    if (HasStrings(h))
        item.text = lp ? reinterpret_cast<const char*>(lp) : "";
    else
        item.data = static_cast<ULONG_PTR>(lp);
    // An out-of-range index appends, or finds the sorted place in an LBS_SORT list that holds
    // strings. upper_bound with a case-insensitive compare puts the new item after equal ones:
    // with "apple" and "Cherry", "banana" goes to index 1.
    if (index < 0 || index > Count(h)) {
        if ((h->style & LBS_SORT) && HasStrings(h)) {
            auto it = std::upper_bound(st.items.begin(), st.items.end(), item,
                                       [](const Item& a, const Item& b) {
                                           return strcasecmp(a.text.c_str(), b.text.c_str()) < 0;
                                       });
            index = static_cast<int>(it - st.items.begin());
        } else {
            index = Count(h);
        }
    }
    st.items.insert(st.items.begin() + index, item);
    // Moves the selection along so that it stays on the same item.
    if (st.sel >= index)
        ++st.sel;
    Redraw(h);
    return index;
}

int IndexAt(HWND h, int y)
{
    ListState& st = State(h);
    if (y < 0)
        return -1;
    // With top 4, row height 13 and y 30, the row is 4 + 2 = 6. A point below the last item gives
    // -1.
    int index = st.top + y / std::max(st.itemHeight, 1);
    return index < Count(h) ? index : -1;
}

void Select(HWND h, int index, bool notify)
{
    ListState& st = State(h);
    // Selecting the item already selected does nothing, so no repeated notification is sent.
    if (index == st.sel)
        return;
    st.sel = index;
    if (index >= 0)
        EnsureVisible(h, index);
    Redraw(h);
    if (notify)
        Notify(h, LBN_SELCHANGE);
}

void Paint(HWND h)
{
    ListState& st = State(h);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT rc;
    GetClientRect(h, &rc);
    HGDIOBJ oldFont = SelectObject(dc, static_cast<HGDIOBJ>(ControlFont(h)));
    for (int i = st.top; i < Count(h); ++i) {
        int y = (i - st.top) * st.itemHeight;
        // Drawing stops at the first row that starts below the client area.
        if (y >= rc.bottom)
            break;
        RECT item{0, y, rc.right, y + st.itemHeight};
        bool selected = i == st.sel;
        if (OwnerDraw(h)) {
            DRAWITEMSTRUCT dis;
            dis.CtlType = ODT_LISTBOX;
            dis.CtlID = static_cast<UINT>(h->id);
            dis.itemID = static_cast<UINT>(i);
            dis.itemAction = ODA_DRAWENTIRE;
            // ODS_FOCUS is set only on the selected row and only while the list has focus.
            dis.itemState = (selected ? ODS_SELECTED : 0) |
                            (selected && st.focused ? ODS_FOCUS : 0) |
                            ((h->style & WS_DISABLED) ? ODS_DISABLED : 0);
            dis.hwndItem = h;
            dis.hDC = dc;
            dis.rcItem = item;
            dis.itemData = st.items[static_cast<size_t>(i)].data;
            if (h->parent)
                SendMessage(h->parent, WM_DRAWITEM, h->id, reinterpret_cast<LPARAM>(&dis));
            // The parent may destroy the list while it draws a row; drawing then stops without
            // touching the window again.
            if (!WindowSystem::Get().IsLive(h))
                return;
            continue;
        }
        // A row the list draws itself gets highlight colours when selected, text inset by 2
        // pixels, on a single line centred vertically, with '&' shown as it stands.
        FillRect(dc, &item, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT text = item;
        text.left += 2;
        DrawText(dc, st.items[static_cast<size_t>(i)].text, &text,
                 DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    SelectObject(dc, oldFont);
    EndPaint(h, &ps);
}

bool SameText(HWND h, const Item& item, LPARAM lp)
{
    // Lists without strings compare data values. String lists compare case-insensitively, treating
    // a null lParam as an empty string.
    if (!HasStrings(h))
        return item.data == static_cast<ULONG_PTR>(lp);
    const char* s = lp ? reinterpret_cast<const char*>(lp) : "";
    return strcasecmp(item.text.c_str(), s) == 0;
}

// An item index in wParam is signed.
int IndexArg(WPARAM wp)
{
    // Goes through INT_PTR so that a wParam of -1 becomes the index -1.
    return static_cast<int>(static_cast<INT_PTR>(wp));
}

bool InRange(HWND h, int index)
{
    return index >= 0 && index < Count(h);
}

Item& ItemAt(HWND h, int index)
{
    return State(h).items[static_cast<size_t>(index)];
}

// Every item goes, each told to an owner-drawing parent first.
void DeleteAllItems(HWND h)
{
    // Each item is reported with its own index before all are cleared at once.
    const int count = Count(h);
    for (int i = 0; i < count; ++i)
        DeleteItemNotify(h, i);
    State(h).items.clear();
}

// ---- the messages, one function each ----------------------------------------

LRESULT OnCreate(HWND h)
{
    ListState& st = State(h);
    // The row height comes from the font. An owner-drawn list then lets its parent change it
    // through WM_MEASUREITEM; a zero reply keeps the font height.
    st.itemHeight = FontHeight(h);
    if (OwnerDraw(h) && h->parent) {
        RECT rc;
        GetClientRect(h, &rc);
        MEASUREITEMSTRUCT mis;
        mis.CtlType = ODT_LISTBOX;
        mis.CtlID = static_cast<UINT>(h->id);
        mis.itemWidth = static_cast<UINT>(rc.right);
        mis.itemHeight = static_cast<UINT>(st.itemHeight);
        SendMessage(h->parent, WM_MEASUREITEM, h->id, reinterpret_cast<LPARAM>(&mis));
        if (mis.itemHeight > 0)
            st.itemHeight = static_cast<int>(mis.itemHeight);
    }
    return 0;
}

LRESULT OnSetFont(HWND h, WPARAM wp, LPARAM lp)
{
    DefWindowProc(h, WM_SETFONT, wp, lp);
    // Owner-drawn lists keep their measured row height when the font changes.
    if (!OwnerDraw(h))
        State(h).itemHeight = FontHeight(h);
    Redraw(h);
    return 0;
}

LRESULT InsertString(HWND h, int index, LPARAM lp)
{
    const int count = Count(h);
    // A negative index or one past the end appends. The index passed on is always in range, so
    // LB_INSERTSTRING never sorts.
    return Insert(h, index < 0 ? count : std::min(index, count), lp);
}

LRESULT DeleteString(HWND h, int index)
{
    if (!InRange(h, index))
        return LB_ERR;
    ListState& st = State(h);
    DeleteItemNotify(h, index);
    st.items.erase(st.items.begin() + index);
    // Deleting the selected item clears the selection; a selection further down moves up by one.
    // Returns the number of items left.
    if (st.sel == index)
        st.sel = -1;
    else if (st.sel > index)
        --st.sel;
    st.top = std::clamp(st.top, 0, MaxTop(h));
    Redraw(h);
    return Count(h);
}

LRESULT ResetContent(HWND h)
{
    DeleteAllItems(h);
    ListState& st = State(h);
    st.sel = -1;
    st.top = 0;
    Redraw(h);
    return 0;
}

LRESULT SetCurSel(HWND h, int index)
{
    // -1 clears the selection and returns LB_ERR. Selection set this way never notifies the
    // parent.
    if (index == -1) {
        Select(h, -1, false);
        return LB_ERR;
    }
    if (!InRange(h, index))
        return LB_ERR;
    Select(h, index, false);
    return index;
}

LRESULT GetSel(HWND h, int index)
{
    // With a single selection, only the item at `sel` reports 1.
    return InRange(h, index) ? (index == State(h).sel ? 1 : 0) : LB_ERR;
}

LRESULT GetText(HWND h, int index, LPARAM lp)
{
    if (!InRange(h, index) || lp == 0)
        return LB_ERR;
    const Item& item = ItemAt(h, index);
    if (!HasStrings(h)) {
        // A list without strings copies the raw data value into the buffer and returns its byte
        // count.
        std::memcpy(reinterpret_cast<void*>(lp), &item.data, sizeof(item.data));
        return sizeof(item.data);
    }
    // Copies the text and its NUL; the caller sizes the buffer from LB_GETTEXTLEN plus one.
    std::memcpy(reinterpret_cast<char*>(lp), item.text.c_str(), item.text.size() + 1);
    return static_cast<LRESULT>(item.text.size());
}

LRESULT GetTextLength(HWND h, int index)
{
    if (!InRange(h, index))
        return LB_ERR;
    return HasStrings(h) ? static_cast<LRESULT>(ItemAt(h, index).text.size())
                         : static_cast<LRESULT>(sizeof(ULONG_PTR));
}

LRESULT SetTopIndex(HWND h, int index)
{
    // Index 0 is accepted on an empty list. The top is then clamped: with 20 items and 7 rows, 18
    // becomes 13.
    if (!InRange(h, index) && !(Count(h) == 0 && index == 0))
        return LB_ERR;
    State(h).top = std::clamp(index, 0, MaxTop(h));
    Redraw(h);
    return LB_OKAY;
}

LRESULT GetItemRect(HWND h, int index, LPARAM lp)
{
    if (!InRange(h, index) || lp == 0)
        return LB_ERR;
    const ListState& st = State(h);
    RECT rc;
    GetClientRect(h, &rc);
    // The rectangle is relative to the current top, so rows above it get a negative y.
    int y = (index - st.top) * st.itemHeight;
    *reinterpret_cast<RECT*>(lp) = RECT{0, y, rc.right, y + st.itemHeight};
    return LB_OKAY;
}

LRESULT GetItemData(HWND h, int index)
{
    return InRange(h, index) ? static_cast<LRESULT>(ItemAt(h, index).data) : LB_ERR;
}

LRESULT SetItemData(HWND h, int index, LPARAM lp)
{
    if (!InRange(h, index))
        return LB_ERR;
    ItemAt(h, index).data = static_cast<ULONG_PTR>(lp);
    return LB_OKAY;
}

LRESULT SetItemHeight(HWND h, LPARAM lp)
{
    // The height comes from the low word of lParam and must be from 1 to 255.
    int hgt = LOWORD(static_cast<std::uintptr_t>(lp));
    if (hgt <= 0 || hgt > 255)
        return LB_ERR;
    ListState& st = State(h);
    st.itemHeight = hgt;
    // The top is clamped again because the number of visible rows changes with the height.
    st.top = std::clamp(st.top, 0, MaxTop(h));
    Redraw(h);
    return LB_OKAY;
}

// Searches after `index` (from the start when out of range), wrapping round.
LRESULT FindStringExact(HWND h, int index, LPARAM lp)
{
    const int count = Count(h);
    if (count == 0)
        return LB_ERR;
    // Starts after `index`: with 5 items and index 3 it checks 4, 0, 1, 2, 3. An out-of-range
    // index checks from 0.
    int start = index < 0 || index >= count ? -1 : index;
    for (int k = 1; k <= count; ++k) {
        int i = (start + k) % count;
        if (SameText(h, ItemAt(h, i), lp))
            return i;
    }
    return LB_ERR;
}

LRESULT ItemFromPoint(HWND h, LPARAM lp)
{
    const ListState& st = State(h);
    const int count = Count(h);
    int y = GET_Y_LPARAM(lp);
    // The low word is the nearest item, the high word 1 when the point lies outside every item.
    // With 5 items, top 0, rows of 13 and y 100, i is 7, so the result is item 4 with the flag
    // set.
    int i = st.top + std::max(y, 0) / std::max(st.itemHeight, 1);
    bool outside = y < 0 || i >= count;
    i = std::clamp(i, 0, std::max(count - 1, 0));
    return MAKELPARAM(static_cast<WORD>(i), outside ? 1 : 0);
}

LRESULT OnLButtonDown(HWND h, LPARAM lp)
{
    SetFocus(h);
    int i = IndexAt(h, GET_Y_LPARAM(lp));
    if (i >= 0)
        Select(h, i, true);
    // Capture keeps mouse moves coming while the drag leaves the list.
    SetCapture(h);
    State(h).tracking = true;
    return 0;
}

LRESULT OnMouseMove(HWND h, WPARAM wp, LPARAM lp)
{
    // While dragging, the selection follows the row under the mouse; points past the last item
    // leave it where it is.
    if (State(h).tracking && (wp & MK_LBUTTON)) {
        int i = IndexAt(h, GET_Y_LPARAM(lp));
        if (i >= 0)
            Select(h, i, true);
    }
    return 0;
}

LRESULT OnLButtonUp(HWND h)
{
    ListState& st = State(h);
    if (st.tracking) {
        st.tracking = false;
        // The capture is released only if the list still holds it.
        if (GetCapture() == h)
            ReleaseCapture();
    }
    return 0;
}

LRESULT OnKeyDown(HWND h, WPARAM wp, LPARAM lp)
{
    const ListState& st = State(h);
    const int count = Count(h);
    int rows = std::max(VisibleRows(h), 1);
    int next = st.sel;
    switch (wp) {
    case VK_UP:
        // Up from no selection goes to 0, and Down from -1 also gives 0. Page keys move by the
        // number of visible rows, and the clamp below keeps the result in range.
        next = st.sel > 0 ? st.sel - 1 : 0;
        break;
    case VK_DOWN:
        next = st.sel + 1;
        break;
    case VK_HOME:
        next = 0;
        break;
    case VK_END:
        next = count - 1;
        break;
    case VK_PRIOR:
        next = st.sel - rows;
        break;
    case VK_NEXT:
        next = st.sel + rows;
        break;
    default:
        return DefWindowProc(h, WM_KEYDOWN, wp, lp);
    }
    // An empty list ignores the keys.
    if (count > 0)
        Select(h, std::clamp(next, 0, count - 1), true);
    return 0;
}

LRESULT OnMouseWheel(HWND h, WPARAM wp)
{
    ListState& st = State(h);
    int delta = static_cast<short>(HIWORD(wp));
    // Three rows per wheel notch: a delta of +120 moves the top up by 3. A partial delta of 40
    // moves it by 1.
    st.top = std::clamp(st.top - 3 * delta / WHEEL_DELTA, 0, MaxTop(h));
    Redraw(h);
    return 0;
}

LRESULT OnSize(HWND h)
{
    ListState& st = State(h);
    // After a resize the top is clamped again so that it does not leave an empty gap at the
    // bottom.
    st.top = std::clamp(st.top, 0, MaxTop(h));
    Redraw(h);
    return 0;
}

LRESULT OnFocusChange(HWND h, bool focused)
{
    State(h).focused = focused;
    // The focus flag decides whether Paint gives the selected row ODS_FOCUS.
    Notify(h, focused ? LBN_SETFOCUS : LBN_KILLFOCUS);
    Redraw(h);
    return 0;
}

} // namespace

LRESULT ListBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    ListState& st = State(h);
    // Every message reads wParam as a signed index, although only the LB_ messages use it.
    const int index = IndexArg(wp);
    switch (msg) {
    case WM_CREATE:
        return OnCreate(h);
    case WM_SETFONT:
        return OnSetFont(h, wp, lp);
    case LB_ADDSTRING:
        // -1 sends the item to its sorted place or to the end.
        return Insert(h, -1, lp);
    case LB_INSERTSTRING:
        return InsertString(h, index, lp);
    case LB_DELETESTRING:
        return DeleteString(h, index);
    case LB_RESETCONTENT:
        return ResetContent(h);
    case LB_SETCURSEL:
        return SetCurSel(h, index);
    case LB_GETCURSEL:
        return st.sel;
    case LB_GETSEL:
        return GetSel(h, index);
    case LB_GETTEXT:
        return GetText(h, index, lp);
    case LB_GETTEXTLEN:
        return GetTextLength(h, index);
    case LB_GETCOUNT:
        return Count(h);
    case LB_GETTOPINDEX:
        return st.top;
    case LB_SETTOPINDEX:
        return SetTopIndex(h, index);
    case LB_GETITEMRECT:
        return GetItemRect(h, index, lp);
    case LB_GETITEMDATA:
        return GetItemData(h, index);
    case LB_SETITEMDATA:
        return SetItemData(h, index, lp);
    case LB_SETITEMHEIGHT:
        return SetItemHeight(h, lp);
    case LB_GETITEMHEIGHT:
        return st.itemHeight;
    case LB_FINDSTRINGEXACT:
        return FindStringExact(h, index, lp);
    case LB_ITEMFROMPOINT:
        return ItemFromPoint(h, lp);
    case WM_PAINT:
        Paint(h);
        return 0;
    case WM_LBUTTONDOWN:
        return OnLButtonDown(h, lp);
    case WM_MOUSEMOVE:
        return OnMouseMove(h, wp, lp);
    case WM_LBUTTONUP:
        return OnLButtonUp(h);
    case WM_CAPTURECHANGED:
        // Losing capture to another window ends the drag.
        st.tracking = false;
        return 0;
    case WM_LBUTTONDBLCLK:
        Notify(h, LBN_DBLCLK);
        return 0;
    case WM_KEYDOWN:
        return OnKeyDown(h, wp, lp);
    case WM_MOUSEWHEEL:
        return OnMouseWheel(h, wp);
    case WM_SIZE:
        return OnSize(h);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        return OnFocusChange(h, msg == WM_SETFOCUS);
    case WM_GETDLGCODE:
        // The list keeps arrows and characters but leaves Tab, Enter and Escape to dialog
        // navigation.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_DESTROY:
        // Items are deleted on destroy so that an owner-drawing parent hears of each one while the
        // list still exists.
        DeleteAllItems(h);
        return 0;
    default:
        return DefWindowProc(h, msg, wp, lp);
    }
}

} // namespace platform
