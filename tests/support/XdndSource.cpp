/*
 * Plays the source side of an XDND file drop over its own X connection, so that a window of
 * another client receives files as from a file manager. DropFiles finds a target by root point or
 * by title, turns the paths into a URI list and hands both to a Source. Its Run sends enter,
 * position and drop as client messages and waits for the target's answers, serving the list
 * through the XdndSelection meanwhile. The outcome travels back as text: empty for success,
 * otherwise the reason for the failure.
 */
#include "tests/support/XdndSource.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace xdndtest {
namespace {

constexpr long kProtocolVersion = 5;

// Interned with only_if_exists False, so an atom no client has used yet is created rather than
// returned as None. Source keeps a reference to this object, which must therefore outlive it.
struct Atoms {
    explicit Atoms(Display* d)
        : aware(XInternAtom(d, "XdndAware", False)), enter(XInternAtom(d, "XdndEnter", False)),
          position(XInternAtom(d, "XdndPosition", False)), status(XInternAtom(d, "XdndStatus", False)),
          drop(XInternAtom(d, "XdndDrop", False)), finished(XInternAtom(d, "XdndFinished", False)),
          leave(XInternAtom(d, "XdndLeave", False)), selection(XInternAtom(d, "XdndSelection", False)),
          copy(XInternAtom(d, "XdndActionCopy", False)), uriList(XInternAtom(d, "text/uri-list", False)) {}
    Atom aware, enter, position, status, drop, finished, leave, selection, copy, uriList;
};

// The version a window announces in XdndAware; 0 when it takes no drops.
long AwareVersion(Display* d, Window w, Atom aware) {
    // Xlib hands format 32 items over as C longs, even where long has 64 bits, hence the read
    // through Atom*. A property of another type or format leaves the version at 0, yet its data
    // still has to be freed.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long version = 0;
    if (XGetWindowProperty(d, w, aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data && type == XA_ATOM && format == 32 && count == 1)
        version = (long)*reinterpret_cast<Atom*>(data);
    if (data) XFree(data);
    return version;
}

// The innermost window at the root point that announces XdndAware.
Window FindTarget(Display* d, Window root, int x, int y, Atom aware, long& version) {
    // Goes down one child per step and keeps going after a hit, so a deeper aware window replaces
    // its ancestor, and a window manager's frame without the property is simply passed through.
    // The point is translated from the root each time, so x and y stay root coordinates.
    Window parent = root, found = None;
    for (int depth = 0; depth < 16; ++depth) {
        int wx = 0, wy = 0;
        Window child = None;
        if (!XTranslateCoordinates(d, root, parent, x, y, &wx, &wy, &child) || child == None) break;
        if (const long v = AwareVersion(d, child, aware)) {
            found = child;
            version = v;
        }
        parent = child;
    }
    return found;
}

// The window named `title` that announces XdndAware, wherever it lies in
// the stacking: another client's window over the point cannot take the drop.
Window FindNamedTarget(Display* d, Window w, const std::string& title, Atom aware, long& version,
                       int depth = 0) {
    char* name = nullptr;
    const bool named = XFetchName(d, w, &name) && name && title == name;
    if (name) XFree(name);
    // A window with the right title but no XdndAware does not end the search; its children are
    // still tried.
    if (named)
        if (const long v = AwareVersion(d, w, aware)) {
            version = v;
            return w;
        }
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    Window found = None;
    if (depth < 4 && XQueryTree(d, w, &root, &parent, &children, &count)) {
        // XQueryTree lists children from bottom to top, so counting down tries the topmost first.
        for (unsigned int i = count; i-- > 0 && found == None;)
            found = FindNamedTarget(d, children[i], title, aware, version, depth + 1);
        if (children) XFree(children);
    }
    return found;
}

// With an empty event mask the server delivers the event to the client that created the window,
// whatever events that client selected.
void Send(Display* d, Window to, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = to;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, to, False, NoEventMask, &e);
    XFlush(d);
}

std::string PercentEncoded(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps bytes above 127 from giving a negative index into kHex. A space
    // (0x20) becomes %20, and the byte 0xC3 becomes %C3.
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '.' || c == '-' || c == '_' || c == '~';
        if (plain) {
            out += (char)c;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// One deadline, set at construction, covers both waits of Run together.
class Source {
public:
    Source(Display* d, const Atoms& atoms, const std::string& uris, int seconds)
        : d_(d), atoms_(atoms), uris_(uris),
          deadline_(std::chrono::steady_clock::now() + std::chrono::seconds(seconds)) {
        window_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    }
    ~Source() { XDestroyWindow(d_, window_); }

    std::string Run(Window target, long version, int x, int y) {
        // Ownership comes before the first message, because the target may ask for the data as
        // soon as it knows of the drag.
        XSetSelectionOwner(d_, atoms_.selection, window_, CurrentTime);
        if (XGetSelectionOwner(d_, atoms_.selection) != window_) return "could not own the drop selection";
        // The version sits in the top byte: 5 gives 0x05000000. The clear lowest bit says that the
        // types fit into this message.
        Send(d_, target, atoms_.enter, (long)window_, version << 24, (long)atoms_.uriList, 0, 0);
        // Root coordinates share one value, x in the upper 16 bits: 300, 200 gives 0x012C00C8.
        Send(d_, target, atoms_.position, (long)window_, 0, ((long)x << 16) | (y & 0xFFFF), CurrentTime,
             (long)atoms_.copy);
        XEvent e;
        if (!Wait(e, [&](const XEvent& ev) { return IsMessage(ev, atoms_.status); }))
            return "the target never answered the position";
        // Bit 0 of the status says whether the target accepts; after a refusal, leave ends the
        // exchange instead of drop.
        if (!(e.xclient.data.l[1] & 1)) {
            Send(d_, target, atoms_.leave, (long)window_, 0, 0, 0, 0);
            return "the target refused the drop";
        }
        Send(d_, target, atoms_.drop, (long)window_, 0, CurrentTime, 0, 0);
        if (!Wait(e, [&](const XEvent& ev) { return IsMessage(ev, atoms_.finished); }))
            return "the target never finished the drop";
        return served_ ? "" : "the target finished without reading the names";
    }

private:
    bool IsMessage(const XEvent& e, Atom type) const {
        return e.type == ClientMessage && e.xclient.message_type == type;
    }
    // Serves the selection while it waits for the wanted event.
    template <class Wanted> bool Wait(XEvent& e, Wanted wanted) {
        while (std::chrono::steady_clock::now() < deadline_) {
            // XNextEvent blocks on an empty queue, which would outlast the deadline, so it is
            // called only when an event is pending.
            if (!XPending(d_)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            XNextEvent(d_, &e);
            if (e.type == SelectionRequest) Serve(e.xselectionrequest);
            if (wanted(e)) return true;
        }
        return false;
    }
    void Serve(const XSelectionRequestEvent& request) {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = d_;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        // None tells the requestor that the conversion was refused; it stays so for any other
        // selection or target.
        reply.xselection.property = None;
        if (request.selection == atoms_.selection && request.target == atoms_.uriList) {
            // A requestor may name no property; the target atom then serves as its name.
            const Atom property = request.property != None ? request.property : request.target;
            XChangeProperty(d_, request.requestor, property, atoms_.uriList, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(uris_.data()), (int)uris_.size());
            reply.xselection.property = property;
            served_ = true;
        }
        XSendEvent(d_, request.requestor, False, NoEventMask, &reply);
        XFlush(d_);
    }

    Display* d_;
    const Atoms& atoms_;
    std::string uris_;
    std::chrono::steady_clock::time_point deadline_;
    Window window_ = None;
    bool served_ = false;
};

} // namespace

std::string DropFiles(const std::vector<std::string>& paths, int x, int y, int seconds, bool drag,
                      const std::string& title) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return "no X display";
    const Window root = DefaultRootWindow(d);
    if (drag) {
        if (XGrabPointer(d, root, False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync,
                         None, None, CurrentTime) != GrabSuccess) {
            XCloseDisplay(d);
            return "could not grab the pointer";
        }
        XWarpPointer(d, None, root, 0, 0, 0, 0, x, y);
        XSync(d, False);
    }
    const Atoms atoms(d);
    std::string uris;
    for (const std::string& path : paths)
        uris += "file://" + PercentEncoded(path) + "\r\n";
    std::string result;
    long version = 0;
    const Window target = title.empty() ? FindTarget(d, root, x, y, atoms.aware, version)
                                        : FindNamedTarget(d, root, title, atoms.aware, version);
    if (target == None) {
        result =
            title.empty() ? "no window that takes drops at the point" : "no window of that name takes drops";
    } else {
        // The Source must go before the display closes, since its destructor destroys its window
        // through that connection.
        Source source(d, atoms, uris, seconds);
        // Speaks the lower of both versions: a target announcing 4 gets 4, one announcing 6 gets
        // 5.
        result = source.Run(target, version < kProtocolVersion ? version : kProtocolVersion, x, y);
    }
    if (drag) XUngrabPointer(d, CurrentTime);
    XCloseDisplay(d);
    return result;
}

bool WarpPointer(int x, int y) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, x, y);
    // Waits until the server has processed the warp, so the pointer has been moved when this
    // returns.
    XSync(d, False);
    XCloseDisplay(d);
    return true;
}

} // namespace xdndtest
