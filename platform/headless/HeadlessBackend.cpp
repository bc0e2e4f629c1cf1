/*
 * Stands in for a native window system entirely in memory: top-levels, edits and browsers are
 * records in maps keyed by ids drawn from one counter, and each call updates or reads those
 * records instead of touching a screen. Modal calls (file, colour and message dialogs, menus) log
 * each request in a public list and answer from a queue of prepared answers, popping one per call,
 * with a fixed default when the queue is empty. The Inject methods play input in: a visible
 * focused edit takes keys and text itself, a window move drag started by BeginMoveDrag takes
 * pointer moves until the left button is released, and everything else goes on to the sink. Sink
 * calls are skipped while no sink is set.
 */
#include "platform/headless/HeadlessBackend.h"

#include "platform/base/Utf8.h"
#include "platform/base/Win32.h"

#include <algorithm>

namespace platform {

namespace {

// The edit model counts characters as the UTF-8 module does.
size_t ByteOffset(const std::string& s, int index)
{
    // A negative index is clamped to 0 first, since casting it to size_t would wrap to a huge
    // offset.
    return utf8::ByteOffset(s, static_cast<size_t>(std::max(index, 0)));
}

int CharCount(const std::string& s)
{
    return static_cast<int>(utf8::CharacterCount(s));
}

} // namespace

HeadlessBackend::HeadlessBackend(int screenWidth, int screenHeight)
    : m_width(screenWidth), m_height(screenHeight)
{
}

// Top-levels, edits and browsers share m_next, so an id names at most one kind of record and child
// calls can try each map in turn.
NativeId HeadlessBackend::CreateTopLevel(const TopLevelParams& params)
{
    NativeId id = m_next++;
    TopLevelRecord r;
    r.params = params;
    r.rect = params.screenRect;
    r.title = params.title;
    m_tops[id] = r;
    return id;
}

void HeadlessBackend::SetScale(int scale)
{
    m_scale = scale;
    // The ids are copied before any notification so that a sink creating or destroying top-levels
    // in OnTopLevelScaleChanged cannot disturb the loop over m_tops.
    std::vector<NativeId> ids;
    for (const auto& [id, top] : m_tops)
        ids.push_back(id);
    if (m_sink != nullptr)
        for (NativeId id : ids)
            m_sink->OnTopLevelScaleChanged(id, scale);
}

void HeadlessBackend::DestroyTopLevel(NativeId id)
{
    // Focus, grab and move drag are cleared when they name this top-level, so later input never
    // targets a removed id.
    m_tops.erase(id);
    if (m_focusTop == id)
        m_focusTop = 0;
    if (m_grab == id)
        m_grab = 0;
    if (m_moveDrag == id)
        m_moveDrag = 0;
}

void HeadlessBackend::MoveTopLevel(NativeId id, const BackendRect& screenRect)
{
    auto it = m_tops.find(id);
    if (it != m_tops.end())
        it->second.rect = screenRect;
}

void HeadlessBackend::ShowTopLevel(NativeId id, bool show)
{
    auto it = m_tops.find(id);
    if (it != m_tops.end()) {
        it->second.visible = show;
        // Showing also restores a minimised top-level; hiding leaves the minimised flag as it was.
        if (show)
            it->second.minimised = false;
    }
}

void HeadlessBackend::MinimiseTopLevel(NativeId id)
{
    auto it = m_tops.find(id);
    if (it != m_tops.end())
        it->second.minimised = true;
}

void HeadlessBackend::RaiseTopLevel(NativeId) {}

void HeadlessBackend::FocusTopLevel(NativeId id)
{
    // Focusing a top-level drops child focus, so keys go to the sink until FocusChild picks an
    // edit again.
    m_focusTop = id;
    m_focusChild = 0;
}

void HeadlessBackend::SetTopLevelIcon(NativeId id, const std::vector<IconImage>& images)
{
    auto it = m_tops.find(id);
    if (it != m_tops.end())
        it->second.icons = images;
}

void HeadlessBackend::SetTopLevelTitle(NativeId id, const std::string& title)
{
    auto it = m_tops.find(id);
    if (it != m_tops.end())
        it->second.title = title;
}

void HeadlessBackend::AcceptDrops(NativeId id, bool accept)
{
    auto it = m_tops.find(id);
    if (it != m_tops.end())
        it->second.acceptsDrops = accept;
}

void HeadlessBackend::BeginMoveDrag(NativeId id, int screenX, int screenY)
{
    // Like a window manager: only while the button that started it is down.
    auto it = m_tops.find(id);
    if (it == m_tops.end() || !m_leftDown)
        return;
    // The pointer and rect at the start are kept; InjectMove places the window by the pointer's
    // offset from this point.
    m_moveDrag = id;
    m_dragX = screenX;
    m_dragY = screenY;
    m_dragRect = it->second.rect;
}

void HeadlessBackend::Present(NativeId id, const SurfaceView&, const BackendRect&)
{
    auto it = m_tops.find(id);
    if (it == m_tops.end())
        return;
    // Counted per top-level so that callers can check how many frames were presented.
    ++it->second.presents;
    // The virtual screen shows what is presented at once.
    if (m_sink != nullptr)
        m_sink->OnFrameShown(id);
}

void HeadlessBackend::SetCursor(SystemCursor cursor)
{
    // The cursor is either a system cursor or an image: setting one clears the other.
    m_cursor = cursor;
    m_cursorImage.reset();
}

void HeadlessBackend::SetCursorImage(const CursorImage& image)
{
    m_cursor.reset();
    m_cursorImage = image;
}

void HeadlessBackend::PointerPosition(int& screenX, int& screenY) const
{
    screenX = m_x;
    screenY = m_y;
}

void HeadlessBackend::WaitForEvents(int timeoutMs)
{
    // Never blocks: the timeout goes to the onWait hook when one is set, else the call returns at
    // once.
    if (onWait)
        onWait(timeoutMs);
}

NativeId HeadlessBackend::CreateEdit(NativeId topLevel, const BackendRect& rect)
{
    NativeId id = m_next++;
    EditModel e;
    e.topLevel = topLevel;
    e.rect = rect;
    m_edits[id] = e;
    return id;
}

void HeadlessBackend::DestroyChild(NativeId child)
{
    // The id may name an edit or a browser, so both maps are tried; erasing an absent key does
    // nothing.
    m_edits.erase(child);
    m_browsers.erase(child);
    if (m_focusChild == child)
        m_focusChild = 0;
}

void HeadlessBackend::MoveChild(NativeId child, const BackendRect& rect)
{
    if (EditModel* e = Edit(child))
        e->rect = rect;
    if (BrowserModel* b = Browser(child))
        b->rect = rect;
}

void HeadlessBackend::ShowChild(NativeId child, bool show)
{
    if (EditModel* e = Edit(child))
        e->visible = show;
    if (BrowserModel* b = Browser(child))
        b->visible = show;
}

void HeadlessBackend::FocusChild(NativeId child)
{
    m_focusChild = child;
}

std::string HeadlessBackend::GetEditText(NativeId edit) const
{
    auto it = m_edits.find(edit);
    return it == m_edits.end() ? std::string() : it->second.text;
}

void HeadlessBackend::SetEditText(NativeId edit, const std::string& utf8)
{
    if (EditModel* e = Edit(edit)) {
        e->text = utf8;
        // New text puts the caret at its start with nothing selected.
        e->selStart = e->selEnd = 0;
    }
}

void HeadlessBackend::SetEditSelection(NativeId edit, int start, int end)
{
    EditModel* e = Edit(edit);
    if (e == nullptr)
        return;
    // Worked cases for a three-character text: (1, -1) selects 1..3 since a negative end means the
    // end of the text; (5, 2) clamps start to 3 and swaps to 2..3; (-1, 0) with selEnd 2 leaves
    // the caret at 2.
    int n = CharCount(e->text);
    if (start < 0) {
        // A negative start removes the selection, leaving the caret.
        e->selStart = e->selEnd = std::clamp(e->selEnd, 0, n);
        return;
    }
    e->selStart = std::min(start, n);
    e->selEnd = end < 0 ? n : std::min(end, n);
    if (e->selEnd < e->selStart)
        std::swap(e->selStart, e->selEnd);
}

void HeadlessBackend::SetEditFont(NativeId edit, const std::string& family, int pixelHeight)
{
    if (EditModel* e = Edit(edit)) {
        e->fontFamily = family;
        e->fontPixels = pixelHeight;
    }
}

void HeadlessBackend::ScrollEditCaret(NativeId edit)
{
    if (EditModel* e = Edit(edit))
        ++e->caretScrolls;
}

NativeId HeadlessBackend::CreateBrowser(NativeId topLevel, const BackendRect& rect)
{
    NativeId id = m_next++;
    BrowserModel b;
    b.topLevel = topLevel;
    b.rect = rect;
    m_browsers[id] = b;
    return id;
}

void HeadlessBackend::NavigateBrowser(NativeId browser, const std::string& pathOrUrl)
{
    // The navigation is logged only for a known browser, but onNavigate hears every request, even
    // for an unknown id.
    if (BrowserModel* b = Browser(browser))
        b->navigations.push_back(pathOrUrl);
    if (onNavigate)
        onNavigate(pathOrUrl);
    // The in-memory browser shows a page the moment it is sent there.
    if (m_sink && Browser(browser))
        m_sink->OnBrowserLoaded(browser);
}

std::optional<std::vector<std::string>> HeadlessBackend::RunFileDialog(const FileDialogRequest& req)
{
    fileDialogs.push_back(req);
    // A filter answer is popped on every call, even when the request has no chosenFilter to write,
    // so the filter and file queues stay in step.
    if (!fileFilterAnswers.empty()) {
        if (req.chosenFilter != nullptr)
            *req.chosenFilter = fileFilterAnswers.front();
        fileFilterAnswers.pop_front();
    }
    // An empty answer queue answers as a cancelled dialog would.
    if (fileAnswers.empty())
        return std::nullopt;
    auto answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

std::optional<std::uint32_t> HeadlessBackend::RunColourDialog(NativeId owner, std::uint32_t initial,
                                                              bool showEditor)
{
    ColourDialogRecord r;
    r.owner = owner;
    r.initial = initial;
    r.showEditor = showEditor;
    if (!colourAnswers.empty()) {
        r.answer = colourAnswers.front();
        colourAnswers.pop_front();
    }
    // Logged after the answer is filled in, so the record shows what the caller received.
    colourDialogs.push_back(r);
    return r.answer;
}

int HeadlessBackend::RunMessageBox(NativeId owner, const std::string& text,
                                   const std::string& caption, MessageBoxKind kind,
                                   MessageBoxButtons buttons)
{
    MessageBoxRecord r;
    r.owner = owner;
    r.text = text;
    r.caption = caption;
    r.kind = kind;
    r.buttons = buttons;
    if (!messageBoxAnswers.empty()) {
        r.answer = messageBoxAnswers.front();
        messageBoxAnswers.pop_front();
    } else {
        // With no queued answer the box is taken as accepted: Yes where Yes is offered, else Ok.
        r.answer =
            (buttons == MessageBoxButtons::YesNo || buttons == MessageBoxButtons::YesNoCancel)
                ? kAnswerYes
                : kAnswerOk;
    }
    messageBoxes.push_back(r);
    return r.answer;
}

bool HeadlessBackend::OpenUrl(const std::string& url)
{
    openedUrls.push_back(url);
    return openUrlSucceeds;
}

unsigned HeadlessBackend::TrackMenu(NativeId owner, int screenX, int screenY,
                                    const std::vector<MenuEntry>& entries)
{
    // The answer stays 0, no item chosen, unless an answer is queued.
    MenuRecord r{owner, screenX, screenY, entries, 0};
    if (!menuAnswers.empty()) {
        r.answer = menuAnswers.front();
        menuAnswers.pop_front();
    }
    menus.push_back(r);
    return r.answer;
}

bool HeadlessBackend::SetClipboard(const std::vector<ClipboardItem>& items)
{
    clipboard = items;
    ++clipboardSets;
    return true;
}

const HeadlessBackend::TopLevelRecord* HeadlessBackend::TopLevel(NativeId id) const
{
    auto it = m_tops.find(id);
    return it == m_tops.end() ? nullptr : &it->second;
}

HeadlessBackend::EditModel* HeadlessBackend::Edit(NativeId id)
{
    auto it = m_edits.find(id);
    return it == m_edits.end() ? nullptr : &it->second;
}

HeadlessBackend::BrowserModel* HeadlessBackend::Browser(NativeId id)
{
    auto it = m_browsers.find(id);
    return it == m_browsers.end() ? nullptr : &it->second;
}

std::vector<std::string> HeadlessBackend::AllNavigations() const
{
    std::vector<std::string> all;
    // Browser by browser, each browser's navigations in the order they were made.
    for (const auto& [id, b] : m_browsers)
        all.insert(all.end(), b.navigations.begin(), b.navigations.end());
    return all;
}

// ---- input --------------------------------------------------------------------

void HeadlessBackend::InjectMove(int x, int y, unsigned mods)
{
    m_x = x;
    m_y = y;
    // During a move drag the top-level follows the pointer and the sink hears OnTopLevelMoved
    // instead of OnPointerMove. Example: drag begun at (100, 50) on a rect at left 10, top 20; a
    // move to (130, 45) gives dx 30, dy -5 and a rect at left 40, top 15.
    if (m_moveDrag != 0) {
        auto it = m_tops.find(m_moveDrag);
        if (it != m_tops.end()) {
            int dx = x - m_dragX;
            int dy = y - m_dragY;
            BackendRect r = m_dragRect;
            r.left += dx;
            r.right += dx;
            r.top += dy;
            r.bottom += dy;
            it->second.rect = r;
            if (m_sink)
                m_sink->OnTopLevelMoved(m_moveDrag, r.left, r.top);
        }
        // The move is swallowed even when the dragged top-level is gone, as long as the drag is
        // still set.
        return;
    }
    if (m_sink)
        m_sink->OnPointerMove(x, y, mods);
}

void HeadlessBackend::InjectButton(PointerButton button, bool down, int x, int y, unsigned mods,
                                   bool doubleClick)
{
    // A button at a new point is preceded by a move, so the sink (or a move drag) sees the pointer
    // arrive before the press or release.
    if (m_x != x || m_y != y)
        InjectMove(x, y, mods);
    // BeginMoveDrag only starts while this flag says the left button is down.
    if (button == PointerButton::Left)
        m_leftDown = down;
    if (m_moveDrag != 0 && button == PointerButton::Left && !down) {
        m_moveDrag = 0; // the window manager keeps the release
        return;
    }
    if (m_sink)
        m_sink->OnPointerButton(button, down, x, y, mods, doubleClick);
}

void HeadlessBackend::InjectWheel(int delta, int x, int y, unsigned mods)
{
    // The wheel moves the pointer without reporting a move.
    m_x = x;
    m_y = y;
    if (m_sink)
        m_sink->OnPointerWheel(delta, x, y, mods);
}

// Relies on selStart <= selEnd, which SetEditSelection keeps. Example: "abcd" with 1..3 selected
// and "XY" typed becomes "aXYd" with the caret at 3.
void HeadlessBackend::ReplaceSelection(EditModel& e, const std::string& utf8)
{
    size_t a = ByteOffset(e.text, e.selStart);
    size_t b = ByteOffset(e.text, e.selEnd);
    e.text.replace(a, b - a, utf8);
    e.selStart += CharCount(utf8);
    e.selEnd = e.selStart;
}

bool HeadlessBackend::EditConsumesKey(EditModel& e, unsigned vk, bool down)
{
    int n = CharCount(e.text);
    // Only these keys belong to the edit; any other key falls through to the sink.
    switch (vk) {
    case VK_RETURN:
    case VK_BACK:
    case VK_DELETE:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_UP:
    case VK_DOWN:
        break;
    default:
        return false;
    }
    // Releases of the edit's keys are swallowed without any effect, so the sink never sees a
    // release without its press.
    if (!down)
        return true;
    bool changed = false;
    switch (vk) {
    case VK_RETURN:
        ReplaceSelection(e, "\n");
        changed = true;
        break;
    case VK_BACK:
        // With no selection Backspace first selects the character before the caret: "abc" with the
        // caret at 2 becomes "ac" with the caret at 1; at the caret 0 nothing is removed and no
        // change is reported.
        if (e.selStart == e.selEnd && e.selStart > 0)
            --e.selStart;
        changed = e.selStart != e.selEnd;
        ReplaceSelection(e, "");
        break;
    case VK_DELETE:
        if (e.selStart == e.selEnd && e.selEnd < n)
            ++e.selEnd;
        changed = e.selStart != e.selEnd;
        ReplaceSelection(e, "");
        break;
    case VK_LEFT:
        // Left collapses a selection to its start, else moves one character left, never below 0;
        // Right mirrors it with the end and n.
        e.selStart = e.selEnd = std::max(0, (e.selStart == e.selEnd ? e.selStart - 1 : e.selStart));
        break;
    case VK_RIGHT:
        e.selStart = e.selEnd = std::min(n, (e.selStart == e.selEnd ? e.selEnd + 1 : e.selEnd));
        break;
    case VK_HOME:
    // The model has no lines, so Up acts as Home and Down, through the default case, as End.
    case VK_UP:
        e.selStart = e.selEnd = 0;
        break;
    default:
        e.selStart = e.selEnd = n;
        break;
    }
    // Only Return and a Backspace or Delete that removed something report a change.
    if (changed && m_sink)
        m_sink->OnNativeEditChanged(m_focusChild);
    return true;
}

void HeadlessBackend::InjectKey(unsigned vk, bool down, unsigned mods)
{
    EditModel* e = Edit(m_focusChild);
    // Keys held with Alt or Control go to the sink even while an edit has focus, so shortcuts
    // still work during editing.
    if (e != nullptr && e->visible && !(mods & (kModAlt | kModControl)) &&
        EditConsumesKey(*e, vk, down))
        return;
    if (m_sink)
        m_sink->OnKey(vk, down, mods);
}

void HeadlessBackend::InjectText(const std::string& utf8)
{
    EditModel* e = Edit(m_focusChild);
    // Text has no modifier check: a visible focused edit takes all of it, replacing the selection.
    if (e != nullptr && e->visible) {
        ReplaceSelection(*e, utf8);
        if (m_sink)
            m_sink->OnNativeEditChanged(m_focusChild);
        return;
    }
    if (m_sink)
        m_sink->OnText(utf8);
}

void HeadlessBackend::InjectAppActivate(bool active)
{
    if (m_sink)
        m_sink->OnAppActivate(active);
}

void HeadlessBackend::InjectCloseRequest(NativeId topLevel)
{
    if (m_sink)
        m_sink->OnCloseRequest(topLevel);
}

bool HeadlessBackend::InjectFileDrop(NativeId topLevel, int x, int y,
                                     const std::vector<std::string>& uris)
{
    auto it = m_tops.find(topLevel);
    // A drop is refused unless the top-level exists, accepts drops and is visible; it still counts
    // as taken when no sink is set.
    if (it == m_tops.end() || !it->second.acceptsDrops || !it->second.visible)
        return false;
    if (m_sink)
        m_sink->OnFilesDropped(topLevel, x, y, uris);
    return true;
}

void HeadlessBackend::InjectPointerLeave()
{
    if (m_sink)
        m_sink->OnPointerLeaveAll();
}

} // namespace platform
