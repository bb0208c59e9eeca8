#include "platform/gui/desktop.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/asl.h"
#include "platform/gui/dos.h"
#include "platform/gui/file_requester.h"
#include "platform/gui/gadtools.h"
#include "platform/gui/intuition.h"

namespace platform::gui {
namespace {

// The screen's font and window borders. The host's window manager draws the
// real borders; these are the sizes the window coordinates count with.
constexpr char SCREEN_FONT_NAME[] = "helvetica.font";
// With FLTK's default font size of 14, a window's top border comes to 2 + 14 + 1 = 17, the title
// bar included.
constexpr std::int8_t SCREEN_BORDER_TOP = 2;
constexpr std::int8_t SCREEN_BORDER_SIDE = 4;
constexpr std::int8_t SCREEN_BORDER_BOTTOM = 2;
// The signal bit of a window's port.
constexpr std::uint8_t WINDOW_SIGNAL_BIT = 8;

// Copies a text and turns null into an empty one, as a std::string may not be built from null.
// Texts taken from tags go through here because an absent tag gives 0.
std::string Text(const char* text) {
  return text == nullptr ? std::string() : std::string(text);
}

struct DesktopWindow;

// A gadget and the widget that shows it once its window is open.
struct DesktopGadget : Gadget {
  // A gadget left at GENERIC_KIND, such as the list's context, never gets a widget.
  std::uint32_t kind = GENERIC_KIND;
  std::string label;
  Fl_Fontsize fontSize = FL_NORMAL_SIZE;
  // TEXT_KIND: the text shown (a reference) and the border.
  const char* text = nullptr;
  bool border = false;
  // CYCLE_KIND: the entries and the active one.
  std::vector<std::string> entries;
  int active = 0;
  // Both are null while no window shows the gadget. The widget belongs to the host window, which
  // deletes it.
  Fl_Widget* widget = nullptr;
  DesktopWindow* window = nullptr;
};

// Owns its port, its title and the host window; the gadget list is only borrowed and is freed by
// FreeGadgets.
struct DesktopWindow : Window {
  MsgPort port;
  std::string title;
  std::unique_ptr<Fl_Double_Window> host;
  Gadget* gadgets = nullptr;
};

// Queues a click for the program. The message is allocated here and deleted by GT_ReplyIMsg, or by
// CloseWindow if nobody has taken it by then. A gadget without an open window has no port, so
// nothing is posted.
void PostGadgetUp(DesktopGadget* gadget, std::uint16_t code) {
  if (gadget->window == nullptr)
    return;
  auto message = new IntuiMessage();
  message->Class = IDCMP_GADGETUP;
  message->Code = code;
  message->IAddress = gadget;
  message->IDCMPWindow = gadget->window;
  PutMsg(gadget->window->UserPort, message);
}

// Draws `text` without reading "@" as a symbol or "&" as a shortcut.
void DrawPlainText(const char* text, int x, int y, int w, int h, Fl_Align align) {
  // The last argument turns symbols off, and FL_ALIGN_CLIP cuts a text too long for its box
  // instead of letting it run over the neighbours.
  fl_draw(text, x, y, w, h, align | FL_ALIGN_CLIP, nullptr, 0);
}

// Draws the label from the gadget's record and leaves FLTK's own label unset, since FLTK would
// interpret special characters in it.
class ButtonWidget : public Fl_Button {
 public:
  ButtonWidget(int x, int y, int w, int h, DesktopGadget* gadget)
      : Fl_Button(x, y, w, h), gadget_(gadget) {
    callback([](Fl_Widget*, void* data) { PostGadgetUp(static_cast<DesktopGadget*>(data), 0); },
             gadget);
  }
  void draw() override {
    draw_box(value() ? down_box() : box(), color());
    fl_font(FL_HELVETICA, gadget_->fontSize);
    fl_color(active_r() ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR));
    DrawPlainText(gadget_->label.c_str(), x(), y(), w(), h(), FL_ALIGN_CENTER);
    if (Fl::focus() == this)
      draw_focus();
  }

 private:
  DesktopGadget* gadget_;
};

// A cycle gadget: a button that steps to the next entry on each click and
// reports the new one as the message's code.
class CycleWidget : public Fl_Button {
 public:
  CycleWidget(int x, int y, int w, int h, DesktopGadget* gadget)
      : Fl_Button(x, y, w, h), gadget_(gadget) {
    callback(
        [](Fl_Widget* widget, void* data) {
          auto cycle = static_cast<DesktopGadget*>(data);
          if (cycle->entries.empty())
            return;
          cycle->active = (cycle->active + 1) % static_cast<int>(cycle->entries.size());
          widget->redraw();
          PostGadgetUp(cycle, static_cast<std::uint16_t>(cycle->active));
        },
        gadget);
  }
  void draw() override {
    draw_box(value() ? down_box() : box(), color());
    // The cycle glyph and its separator, then the active entry.
    const int glyph = h() - 2;
    fl_color(active_r() ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR));
    fl_draw_symbol("@-2reload", x() + 3, y() + 3, glyph - 6, h() - 6, fl_color());
    fl_line(x() + glyph - 1, y() + 3, x() + glyph - 1, y() + h() - 4);
    fl_font(FL_HELVETICA, gadget_->fontSize);
    const char* entry = gadget_->entries.empty()
                            ? ""
                            : gadget_->entries[static_cast<std::size_t>(gadget_->active)].c_str();
    DrawPlainText(entry, x() + glyph, y(), w() - glyph, h(), FL_ALIGN_CENTER);
    if (Fl::focus() == this)
      draw_focus();
  }

 private:
  DesktopGadget* gadget_;
};

// A text gadget: shows the text it refers to, read when it is drawn.
class TextWidget : public Fl_Widget {
 public:
  // The frame is chosen once, here; later attribute changes reach the text but not the border.
  TextWidget(int x, int y, int w, int h, DesktopGadget* gadget)
      : Fl_Widget(x, y, w, h), gadget_(gadget) {
    box(gadget->border ? FL_DOWN_BOX : FL_FLAT_BOX);
  }
  void draw() override {
    draw_box();
    if (gadget_->text == nullptr)
      return;
    fl_font(FL_HELVETICA, gadget_->fontSize);
    fl_color(FL_FOREGROUND_COLOR);
    // Keeps the text clear of the frame, with two more pixels on either side.
    const int inset = Fl::box_dx(box()) + 2;
    DrawPlainText(gadget_->text, x() + inset, y(), w() - 2 * inset, h(), FL_ALIGN_LEFT);
  }
  // Takes no events, so the text can be neither clicked nor focused.
  int handle(int) override { return 0; }

 private:
  DesktopGadget* gadget_;
};

// Has the form of an FLTK timeout callback. FLTK finds a pending timeout by this function and the
// window together, so cancelling needs the same pair that was used to add it.
void ShowBusyPointer(void* data) {
  auto window = static_cast<DesktopWindow*>(data);
  if (window->host)
    window->host->cursor(FL_CURSOR_WAIT);
}

// A file requester: how it was asked for, and the drawer, file and pattern
// its last confirmed use left, where it opens again.
struct DesktopRequester : FileRequester {
  FileRequesterSettings settings;
  // The base's fr_Drawer and fr_File point into these two strings and must be set again whenever
  // the strings are assigned.
  std::string drawer;
  std::string file;
};

// Has no calls of its own; it gives graphics.library an interface to return.
class Graphics : public Interface {};

class Intuition : public IntuitionIFace {
 public:
  Intuition() {
    font_ = TextAttr{SCREEN_FONT_NAME, static_cast<std::uint16_t>(FL_NORMAL_SIZE)};
    // The screen points at a member of this object, so an Intuition must stay where it was built.
    screen_.Font = &font_;
    screen_.WBorTop = SCREEN_BORDER_TOP;
    screen_.WBorLeft = SCREEN_BORDER_SIDE;
    screen_.WBorRight = SCREEN_BORDER_SIDE;
    screen_.WBorBottom = SCREEN_BORDER_BOTTOM;
  }
  // The exec's signal word, set by DesktopExec's constructor. Each window's port takes a copy of
  // this pointer when it opens, so it has to be set before then.
  std::uint32_t* signals = nullptr;

  // There is one screen, whatever name is asked for. Its size is read anew at each lock, and
  // unlocking has nothing to release.
  Screen* LockPubScreen(const char*) override {
    screen_.Width = static_cast<std::int16_t>(Fl::w());
    screen_.Height = static_cast<std::int16_t>(Fl::h());
    return &screen_;
  }
  void UnlockPubScreen(const char*, Screen*) override {}

  Window* OpenWindowTagList(const void*, const TagItem* tags) override {
    auto window = new DesktopWindow();
    window->title = Text(reinterpret_cast<const char*>(GetTagData(WA_Title, 0, tags)));
    window->Title = window->title.c_str();
    window->BorderLeft = screen_.WBorLeft;
    window->BorderRight = screen_.WBorRight;
    window->BorderBottom = screen_.WBorBottom;
    window->BorderTop = static_cast<std::int8_t>(screen_.WBorTop + font_.ta_YSize + 1);
    const int innerWidth = static_cast<int>(GetTagData(WA_InnerWidth, 200, tags));
    const int innerHeight = static_cast<int>(GetTagData(WA_InnerHeight, 100, tags));
    window->Width =
        static_cast<std::int16_t>(innerWidth + window->BorderLeft + window->BorderRight);
    window->Height =
        static_cast<std::int16_t>(innerHeight + window->BorderTop + window->BorderBottom);
    window->port.mp_SigBit = WINDOW_SIGNAL_BIT;
    window->port.mp_SigTask = signals;
    window->UserPort = &window->port;
    window->gadgets = reinterpret_cast<Gadget*>(GetTagData(WA_Gadgets, 0, tags));

    window->host = std::make_unique<Fl_Double_Window>(0, 0, innerWidth, innerHeight);
    window->host->copy_label(window->title.c_str());
    window->host->size_range(innerWidth, innerHeight, innerWidth, innerHeight);
    for (Gadget* g = window->gadgets; g != nullptr; g = g->NextGadget) {
      auto gadget = dynamic_cast<DesktopGadget*>(g);
      if (gadget == nullptr || gadget->kind == GENERIC_KIND)
        continue;
      const int x = gadget->LeftEdge - window->BorderLeft;
      const int y = gadget->TopEdge - window->BorderTop;
      gadget->window = window;
      switch (gadget->kind) {
        case BUTTON_KIND:
          gadget->widget = new ButtonWidget(x, y, gadget->Width, gadget->Height, gadget);
          break;
        case CYCLE_KIND:
          gadget->widget = new CycleWidget(x, y, gadget->Width, gadget->Height, gadget);
          break;
        default:
          gadget->widget = new TextWidget(x, y, gadget->Width, gadget->Height, gadget);
          if (!gadget->label.empty()) {
            gadget->widget->copy_label(gadget->label.c_str());
            gadget->widget->align(FL_ALIGN_LEFT);
            gadget->widget->labelsize(gadget->fontSize);
          }
          break;
      }
    }
    window->host->end();
    // The close box asks the program to close the window; it never closes
    // the window itself. Escape does nothing.
    window->host->callback(
        [](Fl_Widget*, void* data) {
          if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape)
            return;
          auto closing = static_cast<DesktopWindow*>(data);
          auto message = new IntuiMessage();
          message->Class = IDCMP_CLOSEWINDOW;
          message->IDCMPWindow = closing;
          PutMsg(closing->UserPort, message);
        },
        window);
    window->host->show();
    return window;
  }

  // The order matters. The timeout goes first because it holds the window's pointer, and messages
  // nobody took are deleted while the port still exists. The gadgets then forget their widgets,
  // which are deleted along with the host window, but the gadgets themselves stay for FreeGadgets.
  // The flush makes the window vanish at once, even if the program does not return to the event
  // loop for a while.
  void CloseWindow(Window* window) override {
    auto desktop = static_cast<DesktopWindow*>(window);
    Fl::remove_timeout(ShowBusyPointer, desktop);
    while (Message* message = GetMsg(desktop->UserPort))
      delete message;
    for (Gadget* g = desktop->gadgets; g != nullptr; g = g->NextGadget) {
      if (auto gadget = dynamic_cast<DesktopGadget*>(g)) {
        gadget->widget = nullptr;
        gadget->window = nullptr;
      }
    }
    desktop->host->hide();
    desktop->host.reset();
    Fl::flush();
    delete desktop;
  }

  void SetWindowPointerA(Window* window, const TagItem* tags) override {
    auto desktop = static_cast<DesktopWindow*>(window);
    // Each call replaces the one before. If work ends within the delay, the pending pointer is
    // cancelled here and never appears.
    Fl::remove_timeout(ShowBusyPointer, desktop);
    if (GetTagData(WA_BusyPointer, 0, tags) != 0) {
      if (GetTagData(WA_PointerDelay, 0, tags) != 0) {
        Fl::add_timeout(DESKTOP_POINTER_DELAY, ShowBusyPointer, desktop);
      } else {
        ShowBusyPointer(desktop);
      }
    } else {
      desktop->host->cursor(FL_CURSOR_DEFAULT);
    }
  }

  void SetWindowTitles(Window* window, const char* windowTitle, const char*) override {
    auto desktop = static_cast<DesktopWindow*>(window);
    desktop->title = Text(windowTitle);
    desktop->Title = windowTitle;
    if (desktop->host)
      desktop->host->copy_label(desktop->title.c_str());
  }

  std::int32_t EasyRequestArgs(Window*, const EasyStruct* easyStruct, std::uint32_t*,
                               const void*) override {
    return ShowEasyRequest(Text(easyStruct->es_Title), Text(easyStruct->es_TextFormat),
                           Text(easyStruct->es_GadgetFormat));
  }

 private:
  // A modal dialog with the text and one button per "|"-separated entry.
  // Returns the platform's button number: 1, 2, ... from the left, 0 for
  // the rightmost one (and for the close box).
  static std::int32_t ShowEasyRequest(const std::string& title, const std::string& text,
                                      const std::string& buttons) {
    std::vector<std::string> labels;
    std::size_t start = 0;
    while (true) {
      std::size_t bar = buttons.find('|', start);
      labels.push_back(buttons.substr(start, bar - start));
      if (bar == std::string::npos)
        break;
      start = bar + 1;
    }
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    int textWidth = 0;
    int textHeight = 0;
    fl_measure(text.c_str(), textWidth, textHeight, 0);
    constexpr int margin = 16;
    constexpr int buttonHeight = 26;
    int buttonWidth = 60;
    for (const std::string& label : labels)
      buttonWidth = std::max(buttonWidth, static_cast<int>(fl_width(label.c_str())) + 24);
    const int buttonsWidth = static_cast<int>(labels.size()) * (buttonWidth + 8) - 8;
    const int width = std::max(textWidth, buttonsWidth) + 2 * margin;
    const int height = textHeight + buttonHeight + 3 * margin;

    struct Dialog : Fl_Double_Window {
      Dialog(int w, int h, const std::string& text)
          : Fl_Double_Window(w, h), text_(text), textHeight(0) {}
      void draw() override {
        Fl_Double_Window::draw();
        fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
        fl_color(FL_FOREGROUND_COLOR);
        DrawPlainText(text_.c_str(), margin, margin, w() - 2 * margin, textHeight, FL_ALIGN_CENTER);
      }
      std::string text_;
      int textHeight;
      int pressed = 0;
    } dialog(width, height, text);
    dialog.textHeight = textHeight;
    dialog.copy_label(title.c_str());
    int x = (width - buttonsWidth) / 2;
    for (std::size_t i = 0; i < labels.size(); ++i) {
      Fl_Button* button;
      if (i + 1 == labels.size())
        button = new Fl_Return_Button(x, height - margin - buttonHeight, buttonWidth, buttonHeight);
      else
        button = new Fl_Button(x, height - margin - buttonHeight, buttonWidth, buttonHeight);
      button->copy_label(labels[i].c_str());
      const int number = i + 1 == labels.size() ? 0 : static_cast<int>(i) + 1;
      button->callback(
          [](Fl_Widget* widget, void* data) {
            auto shown = static_cast<Dialog*>(widget->window());
            shown->pressed = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
            shown->hide();
          },
          reinterpret_cast<void*>(static_cast<std::intptr_t>(number)));
      x += buttonWidth + 8;
    }
    dialog.end();
    dialog.set_modal();
    dialog.position((Fl::w() - width) / 2, (Fl::h() - height) / 3);
    dialog.show();
    while (dialog.shown())
      Fl::wait();
    return dialog.pressed;
  }

  TextAttr font_;
  Screen screen_;
};

class GadTools : public GadToolsIFace {
 public:
  // The screen itself serves as the visual info, so nothing is allocated and there is nothing to
  // free.
  void* GetVisualInfoA(Screen* screen, const TagItem*) override { return screen; }
  void FreeVisualInfo(void*) override {}

  // Starts a gadget list. The context is its first element, and CreateGadgetA links each further
  // gadget behind the one it is given.
  Gadget* CreateContext(Gadget** glist) override {
    auto context = new DesktopGadget();
    context->kind = GENERIC_KIND;
    *glist = context;
    return context;
  }

  Gadget* CreateGadgetA(std::uint32_t kind, Gadget* previous, const NewGadget* ng,
                        const TagItem* tags) override {
    // Passing on a null gadget gives null again, so a program can create a whole chain and check
    // only the last result.
    if (previous == nullptr || ng == nullptr)
      return nullptr;
    auto gadget = new DesktopGadget();
    gadget->kind = kind;
    gadget->GadgetID = ng->ng_GadgetID;
    gadget->LeftEdge = ng->ng_LeftEdge;
    gadget->TopEdge = ng->ng_TopEdge;
    gadget->Width = ng->ng_Width;
    gadget->Height = ng->ng_Height;
    gadget->UserData = ng->ng_UserData;
    gadget->label = Text(ng->ng_GadgetText);
    if (ng->ng_TextAttr != nullptr && ng->ng_TextAttr->ta_YSize > 0)
      gadget->fontSize = ng->ng_TextAttr->ta_YSize;
    // The text is kept by reference and read at each drawing, so it must live as long as the
    // gadget shows it. The cycle entries below are copied.
    gadget->text = reinterpret_cast<const char*>(GetTagData(GTTX_Text, 0, tags));
    gadget->border = GetTagData(GTTX_Border, 0, tags) != 0;
    if (auto labels = reinterpret_cast<const char* const*>(GetTagData(GTCY_Labels, 0, tags))) {
      for (; *labels != nullptr; ++labels)
        gadget->entries.emplace_back(*labels);
    }
    gadget->active = static_cast<int>(GetTagData(GTCY_Active, 0, tags));
    // An index outside the entries falls back to the first, and a gadget without entries also
    // keeps 0.
    if (gadget->active < 0 || gadget->active >= static_cast<int>(gadget->entries.size()))
      gadget->active = 0;
    previous->NextGadget = gadget;
    return gadget;
  }

  void FreeGadgets(Gadget* glist) override {
    while (glist != nullptr) {
      // The link is read before the gadget that holds it is deleted.
      Gadget* next = glist->NextGadget;
      delete glist;
      glist = next;
    }
  }

  // The caller owns the message it gets and gives it back through GT_ReplyIMsg, which deletes it.
  // The cast holds because window ports receive nothing but IntuiMessages here.
  IntuiMessage* GT_GetIMsg(MsgPort* port) override {
    return static_cast<IntuiMessage*>(GetMsg(port));
  }
  void GT_ReplyIMsg(IntuiMessage* message) override { delete message; }

  // FLTK repairs damage itself; a refresh redraws the whole window.
  void GT_BeginRefresh(Window* window) override {
    auto desktop = static_cast<DesktopWindow*>(window);
    if (desktop->host)
      desktop->host->redraw();
  }
  void GT_EndRefresh(Window*, bool) override {}

  void GT_SetGadgetAttrsA(Gadget* g, Window*, void*, const TagItem* tags) override {
    auto gadget = dynamic_cast<DesktopGadget*>(g);
    if (gadget == nullptr)
      return;
    // The current values serve as defaults, so a tag that is not given changes nothing. Unlike at
    // creation, an active entry out of range is ignored and the old one stays. The redraw happens
    // even for an unchanged pointer, as the text behind it may have changed.
    gadget->text = reinterpret_cast<const char*>(
        GetTagData(GTTX_Text, reinterpret_cast<std::intptr_t>(gadget->text), tags));
    const std::intptr_t active = GetTagData(GTCY_Active, gadget->active, tags);
    if (active >= 0 && active < static_cast<std::intptr_t>(gadget->entries.size()))
      gadget->active = static_cast<int>(active);
    if (gadget->widget != nullptr)
      gadget->widget->redraw();
  }
};

class Asl : public AslIFace {
 public:
  void* AllocAslRequest(std::uint32_t type, const TagItem* tags) override {
    if (type != ASL_FileRequest)
      return nullptr;
    auto requester = new DesktopRequester();
    FileRequesterSettings& settings = requester->settings;
    settings.title = Text(reinterpret_cast<const char*>(GetTagData(ASLFR_TitleText, 0, tags)));
    settings.pattern =
        Text(reinterpret_cast<const char*>(GetTagData(ASLFR_InitialPattern, 0, tags)));
    settings.rejectIcons = GetTagData(ASLFR_RejectIcons, 0, tags) != 0;
    settings.saveMode = GetTagData(ASLFR_DoSaveMode, 0, tags) != 0;
    requester->drawer =
        Text(reinterpret_cast<const char*>(GetTagData(ASLFR_InitialDrawer, 0, tags)));
    requester->file = Text(reinterpret_cast<const char*>(GetTagData(ASLFR_InitialFile, 0, tags)));
    // These point into the requester's own strings. For an empty string data() still gives a valid
    // empty text, so the fields are never null.
    requester->fr_Drawer = requester->drawer.data();
    requester->fr_File = requester->file.data();
    return requester;
  }

  void FreeAslRequest(void* requester) override {
    delete static_cast<DesktopRequester*>(requester);
  }

  bool AslRequest(void* r, const TagItem* tags) override {
    auto requester = static_cast<DesktopRequester*>(r);
    if (const auto drawer = GetTagData(ASLFR_InitialDrawer, 0, tags)) {
      requester->drawer = reinterpret_cast<const char*>(drawer);
      requester->fr_Drawer = requester->drawer.data();
    }
    if (const auto file = GetTagData(ASLFR_InitialFile, 0, tags)) {
      requester->file = reinterpret_cast<const char*>(file);
      requester->fr_File = requester->file.data();
    }
    FileRequesterWindow window(requester->settings, requester->drawer, requester->file);
    if (!window.Run())
      return false;
    requester->drawer = window.drawer();
    requester->file = window.file();
    requester->settings.pattern = window.pattern();
    requester->fr_Drawer = requester->drawer.data();
    requester->fr_File = requester->file.data();
    return true;
  }
};

class DesktopExec : public ExecIFace {
 public:
  // The function given to the DOS interface lets FLTK handle its events while a shell command
  // runs, which keeps the windows drawn and queues clicks at their ports.
  DesktopExec()
      : graphics_{"graphics.library", 50},
        dos_{"dos.library", 50},
        intuition_{"intuition.library", 50},
        gadtools_{"gadtools.library", 50},
        asl_{"asl.library", 50},
        dosInterface_([] { Fl::check(); }) {
    intuitionInterface_.signals = &signals_;
  }

  Library* OpenLibrary(const char* name, std::uint32_t version) override {
    for (Library* library : {&graphics_, &dos_, &intuition_, &gadtools_, &asl_}) {
      // A library serves requests up to its own version: 50 or less succeeds, 51 gives null.
      if (std::strcmp(name, library->lib_Name) != 0 || version > library->lib_Version)
        continue;
      if (library == &intuition_ && !OpenDisplay())
        return nullptr;
      return library;
    }
    return nullptr;
  }
  void CloseLibrary(Library*) override {}

  // Returns members of this object, told apart by the library's address, so the exec must outlive
  // their use and dropping one frees nothing.
  Interface* GetInterface(Library* library, const char* name, std::uint32_t version,
                          const TagItem*) override {
    if (std::strcmp(name, "main") != 0 || version != 1)
      return nullptr;
    if (library == &graphics_)
      return &graphicsInterface_;
    if (library == &dos_)
      return &dosInterface_;
    if (library == &intuition_)
      return &intuitionInterface_;
    if (library == &gadtools_)
      return &gadtoolsInterface_;
    if (library == &asl_)
      return &aslInterface_;
    return nullptr;
  }
  void DropInterface(Interface*) override {}

  void* AllocVec(std::uint32_t size, std::uint32_t flags) override {
    return (flags & MEMF_CLEAR) != 0 ? std::calloc(size, 1) : std::malloc(size);
  }
  void FreeVec(void* block) override { std::free(block); }

  // Returns at once if a wanted bit is already set; otherwise it runs the event loop until one is.
  // With a window open it sleeps until something happens, and with none it looks again every 0.1
  // seconds. Only the wanted bits are returned and cleared, so other signals remain for a later
  // call.
  std::uint32_t Wait(std::uint32_t signalSet) override {
    while ((signals_ & signalSet) == 0)
      Fl::wait(Fl::first_window() != nullptr ? 1e20 : 0.1);
    const std::uint32_t received = signals_ & signalSet;
    signals_ &= ~signalSet;
    return received;
  }

 private:
  // FLTK ends the program when it cannot reach a display, so the display is
  // tried first by hand.
  bool OpenDisplay() {
    if (fl_display != nullptr)
      return true;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
      return false;
    // Hands the open connection to FLTK, so that it does not try to open one itself.
    fl_open_display(display);
    return true;
  }

  Library graphics_;
  Library dos_;
  Library intuition_;
  Library gadtools_;
  Library asl_;
  std::uint32_t signals_ = 0;
  Graphics graphicsInterface_;
  HostDOS dosInterface_;
  Intuition intuitionInterface_;
  GadTools gadtoolsInterface_;
  Asl aslInterface_;
};

}  // namespace

std::unique_ptr<ExecIFace> MakeDesktopExec(const char* windowClass) {
  // Set before any window exists, because FLTK gives the default class to windows as they are
  // created.
  Fl_Window::default_xclass(windowClass);
  return std::make_unique<DesktopExec>();
}

}  // namespace platform::gui
