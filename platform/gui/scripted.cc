#include "platform/gui/scripted.h"

#include <cstdlib>
#include <cstring>

namespace platform::gui {
namespace {

// Building a std::string from null is undefined, so null becomes an empty string here. In the
// records the two look the same.
std::string Text(const char* text) {
  return text == nullptr ? std::string() : std::string(text);
}

// The closing TAG_DONE is not copied, and a null list gives an empty copy. Strings and structures
// that the tags point to are not copied, so they must outlive any look at them through the copy.
std::vector<TagItem> CopyTags(const TagItem* tags) {
  std::vector<TagItem> copy;
  if (tags != nullptr) {
    for (const TagItem* item = tags; item->ti_Tag != TAG_DONE; ++item)
      copy.push_back(*item);
  }
  return copy;
}

struct ScriptedGadget : Gadget {
  const char* text = nullptr;
  // CYCLE_KIND: the active entry, as GTCY_Active last set it.
  int active = 0;
};

struct ScriptedWindow : Window {
  MsgPort port;
  Gadget* gadgets = nullptr;
};

// The strings own the characters that fr_Drawer and fr_File point to, so both pointers must be set
// again whenever the strings are assigned.
struct ScriptedRequester : FileRequester {
  std::string title;
  std::string drawer;
  std::string file;
  std::vector<TagItem> tags;
};

}  // namespace

class ScriptedPlatform::Impl : public ExecIFace {
 public:
  explicit Impl(Options options);

  // exec
  Library* OpenLibrary(const char* name, std::uint32_t version) override;
  void CloseLibrary(Library* library) override;
  Interface* GetInterface(Library* library, const char* name, std::uint32_t version,
                          const TagItem* tags) override;
  void DropInterface(Interface* iface) override;
  void* AllocVec(std::uint32_t size, std::uint32_t flags) override;
  void FreeVec(void* block) override;
  std::uint32_t Wait(std::uint32_t signalSet) override;

  void Record(std::string call) { calls.push_back(std::move(call)); }
  void PostNow(const ScriptedMessage& message);
  Gadget* FindGadget(std::uint16_t id);

  class Graphics : public Interface {};

  class DOS : public HostDOS {
   public:
    explicit DOS(Impl* impl) : impl_(impl) {}
    FileLock Lock(const char* name, std::int32_t mode) override {
      impl_->Record("Lock " + Text(name));
      return HostDOS::Lock(name, mode);
    }
    void UnLock(FileLock lock) override {
      impl_->Record("UnLock");
      HostDOS::UnLock(lock);
    }
    bool Examine(FileLock lock, FileInfoBlock* info) override {
      impl_->Record("Examine");
      return HostDOS::Examine(lock, info);
    }
    std::int32_t GetVar(const char* name, char* buffer, std::int32_t size,
                        std::uint32_t flags) override {
      impl_->Record("GetVar " + Text(name));
      return HostDOS::GetVar(name, buffer, size, flags);
    }
    bool DeleteFile(const char* name) override {
      impl_->Record("DeleteFile " + Text(name));
      return HostDOS::DeleteFile(name);
    }
    FileLock CurrentDir(FileLock lock) override {
      impl_->Record("CurrentDir");
      return HostDOS::CurrentDir(lock);
    }
    std::int32_t SystemTagList(const char* command, const TagItem* tags) override {
      std::string line = Text(command);
      impl_->Record("SystemTagList " + line);
      impl_->commands.push_back(line);
      // A command is expected to come with a tag list that is present but empty. A null or filled
      // one leaves this extra entry in the log, where a test comparing calls will notice it.
      if (tags == nullptr || tags->ti_Tag != TAG_DONE)
        impl_->Record("SystemTagList options not empty");
      // Runs while the program is still inside its call, so the action can Post messages that
      // arrive during the command.
      if (impl_->onCommand)
        impl_->onCommand(line);
      // The command is really run only if runCommand is set and returns true for it. Otherwise the
      // result comes from commandReturnCode, or is 0 without one.
      if (!impl_->options.runCommand || !impl_->options.runCommand(line))
        return impl_->options.commandReturnCode ? impl_->options.commandReturnCode(line) : 0;
      return HostDOS::SystemTagList(command, tags);
    }

   private:
    Impl* impl_;
  };

  class Intuition : public IntuitionIFace {
   public:
    explicit Intuition(Impl* impl) : impl_(impl) {}
    Screen* LockPubScreen(const char* name) override {
      impl_->Record("LockPubScreen " + Text(name));
      if (impl_->options.failScreen)
        return nullptr;
      ++impl_->outstanding;
      return &impl_->screen;
    }
    void UnlockPubScreen(const char* name, Screen*) override {
      impl_->Record("UnlockPubScreen " + Text(name));
      --impl_->outstanding;
    }
    Window* OpenWindowTagList(const void* newWindow, const TagItem* tags) override {
      impl_->Record(newWindow == nullptr ? "OpenWindowTagList" : "OpenWindowTagList NewWindow");
      impl_->windowTags = CopyTags(tags);
      if (impl_->options.failWindow)
        return nullptr;
      auto window = std::make_unique<ScriptedWindow>();
      window->Title = reinterpret_cast<const char*>(GetTagData(WA_Title, 0, tags));
      window->BorderTop = static_cast<std::int8_t>(impl_->screen.WBorTop + impl_->fontHeight + 1);
      window->BorderLeft = impl_->screen.WBorLeft;
      window->port.mp_SigBit = 5;
      window->port.mp_SigTask = &impl_->signals;
      window->UserPort = &window->port;
      window->gadgets = reinterpret_cast<Gadget*>(GetTagData(WA_Gadgets, 0, tags));
      impl_->window = std::move(window);
      ++impl_->outstanding;
      return impl_->window.get();
    }
    void CloseWindow(Window* window) override {
      impl_->Record("CloseWindow");
      if (window == impl_->window.get()) {
        // What the text gadgets show as the window goes, read through their
        // references.
        for (Gadget* gadget = impl_->window->gadgets; gadget != nullptr;
             gadget = gadget->NextGadget) {
          auto scripted = static_cast<ScriptedGadget*>(gadget);
          if (scripted->text != nullptr)
            impl_->textsAtClose[gadget->GadgetID] = scripted->text;
        }
        // Messages still queued are given back with the window.
        while (Message* message = GetMsg(window->UserPort))
          delete message;
        impl_->closedWindow = std::move(impl_->window);
        --impl_->outstanding;
      }
    }
    void SetWindowPointerA(Window*, const TagItem* tags) override {
      bool busy = GetTagData(WA_BusyPointer, 0, tags) != 0;
      bool delay = GetTagData(WA_PointerDelay, 0, tags) != 0;
      impl_->busy = busy;
      std::string state = busy ? (delay ? "busy" : "busy at once") : "normal";
      impl_->pointer.push_back(state);
      impl_->Record("SetWindowPointerA " + state);
    }
    void SetWindowTitles(Window* window, const char* windowTitle, const char*) override {
      const std::string title = windowTitle == nullptr ? "(none)" : windowTitle;
      impl_->Record("SetWindowTitles " + title);
      impl_->windowTitles.push_back(title);
      window->Title = windowTitle;
    }
    std::int32_t EasyRequestArgs(Window* window, const EasyStruct* easyStruct, std::uint32_t*,
                                 const void*) override {
      RecordedRequest request{Text(easyStruct->es_Title), Text(easyStruct->es_TextFormat),
                              Text(easyStruct->es_GadgetFormat), window != nullptr, impl_->busy};
      impl_->Record("EasyRequestArgs " + request.text);
      impl_->requests.push_back(request);
      if (impl_->choices.empty() || request.buttons.find('|') == std::string::npos)
        return 0;
      const std::int32_t button = impl_->choices.front();
      impl_->choices.pop_front();
      return button;
    }

   private:
    Impl* impl_;
  };

  class GadTools : public GadToolsIFace {
   public:
    explicit GadTools(Impl* impl) : impl_(impl) {}
    void* GetVisualInfoA(Screen*, const TagItem* tags) override {
      impl_->Record(tags != nullptr && tags->ti_Tag == TAG_DONE ? "GetVisualInfoA"
                                                                : "GetVisualInfoA with tags");
      ++impl_->outstanding;
      return &impl_->visualInfo;
    }
    void FreeVisualInfo(void*) override {
      impl_->Record("FreeVisualInfo");
      --impl_->outstanding;
    }
    Gadget* CreateContext(Gadget** glist) override {
      impl_->Record("CreateContext");
      auto context = new ScriptedGadget();
      context->GadgetID = 0xFFFF;
      *glist = context;
      ++impl_->outstanding;
      return context;
    }
    Gadget* CreateGadgetA(std::uint32_t kind, Gadget* previous, const NewGadget* ng,
                          const TagItem* tags) override {
      impl_->Record("CreateGadgetA " + std::to_string(ng->ng_GadgetID));
      if (previous == nullptr)
        return nullptr;
      RecordedGadget record;
      record.kind = kind;
      record.id = ng->ng_GadgetID;
      record.label = Text(ng->ng_GadgetText);
      record.left = ng->ng_LeftEdge;
      record.top = ng->ng_TopEdge;
      record.width = ng->ng_Width;
      record.height = ng->ng_Height;
      record.textAttr = ng->ng_TextAttr;
      record.visualInfo = ng->ng_VisualInfo;
      record.flags = ng->ng_Flags;
      record.userData = ng->ng_UserData;
      record.tags = CopyTags(tags);
      impl_->gadgets.push_back(record);
      auto gadget = new ScriptedGadget();
      gadget->GadgetID = ng->ng_GadgetID;
      gadget->LeftEdge = ng->ng_LeftEdge;
      gadget->TopEdge = ng->ng_TopEdge;
      gadget->Width = ng->ng_Width;
      gadget->Height = ng->ng_Height;
      gadget->text = reinterpret_cast<const char*>(GetTagData(GTTX_Text, 0, tags));
      previous->NextGadget = gadget;
      return gadget;
    }
    void FreeGadgets(Gadget* glist) override {
      impl_->Record("FreeGadgets");
      if (glist != nullptr)
        --impl_->outstanding;
      while (glist != nullptr) {
        Gadget* next = glist->NextGadget;
        delete glist;
        glist = next;
      }
    }
    IntuiMessage* GT_GetIMsg(MsgPort* port) override {
      return static_cast<IntuiMessage*>(GetMsg(port));
    }
    void GT_ReplyIMsg(IntuiMessage* message) override {
      impl_->Record("GT_ReplyIMsg");
      delete message;
    }
    void GT_BeginRefresh(Window*) override { impl_->Record("GT_BeginRefresh"); }
    void GT_EndRefresh(Window*, bool complete) override {
      impl_->Record(complete ? "GT_EndRefresh TRUE" : "GT_EndRefresh FALSE");
    }
    void GT_SetGadgetAttrsA(Gadget* gadget, Window* window, void* requester,
                            const TagItem* tags) override {
      impl_->Record("GT_SetGadgetAttrsA " + std::to_string(gadget->GadgetID) +
                    (window == impl_->window.get() ? "" : " other window") +
                    (requester == nullptr ? "" : " with requester"));
      auto scripted = static_cast<ScriptedGadget*>(gadget);
      const std::intptr_t active = GetTagData(GTCY_Active, -1, tags);
      if (active >= 0) {
        scripted->active = static_cast<int>(active);
        impl_->shownTexts.push_back(std::to_string(gadget->GadgetID) + ":active " +
                                    std::to_string(active));
        return;
      }
      scripted->text = reinterpret_cast<const char*>(
          GetTagData(GTTX_Text, reinterpret_cast<std::intptr_t>(scripted->text), tags));
      impl_->shownTexts.push_back(std::to_string(gadget->GadgetID) + ":" + Text(scripted->text));
    }

   private:
    Impl* impl_;
  };

  class Asl : public AslIFace {
   public:
    explicit Asl(Impl* impl) : impl_(impl) {}
    void* AllocAslRequest(std::uint32_t type, const TagItem* tags) override {
      auto requester = std::make_unique<ScriptedRequester>();
      requester->title = Text(reinterpret_cast<const char*>(GetTagData(ASLFR_TitleText, 0, tags)));
      impl_->Record("AllocAslRequest " + requester->title);
      if (impl_->options.failRequester || type != ASL_FileRequest)
        return nullptr;
      requester->tags = CopyTags(tags);
      requester->drawer =
          Text(reinterpret_cast<const char*>(GetTagData(ASLFR_InitialDrawer, 0, tags)));
      requester->file = Text(reinterpret_cast<const char*>(GetTagData(ASLFR_InitialFile, 0, tags)));
      requester->fr_Drawer = requester->drawer.data();
      requester->fr_File = requester->file.data();
      impl_->requesterTags[requester->title] = requester->tags;
      ++impl_->outstanding;
      return requester.release();
    }
    void FreeAslRequest(void* requester) override {
      auto scripted = static_cast<ScriptedRequester*>(requester);
      impl_->Record("FreeAslRequest " + scripted->title);
      delete scripted;
      --impl_->outstanding;
    }
    bool AslRequest(void* requester, const TagItem* tags) override {
      auto scripted = static_cast<ScriptedRequester*>(requester);
      impl_->Record("AslRequest " + scripted->title);
      if (const auto drawer = GetTagData(ASLFR_InitialDrawer, 0, tags)) {
        scripted->drawer = reinterpret_cast<const char*>(drawer);
        scripted->fr_Drawer = scripted->drawer.data();
      }
      if (const auto file = GetTagData(ASLFR_InitialFile, 0, tags)) {
        scripted->file = reinterpret_cast<const char*>(file);
        scripted->fr_File = scripted->file.data();
      }
      impl_->fileRequests.push_back(scripted->title);
      impl_->requestedDrawers.push_back(scripted->drawer);
      impl_->requestedFiles.push_back(scripted->file);
      if (impl_->answers.empty())
        return false;
      RequesterAnswer answer = impl_->answers.front();
      impl_->answers.pop_front();
      if (!answer.confirmed)
        return false;
      scripted->drawer = answer.drawer;
      scripted->file = answer.file;
      scripted->fr_Drawer = scripted->drawer.data();
      scripted->fr_File = scripted->file.data();
      return true;
    }

   private:
    Impl* impl_;
  };

  Options options;
  int fontHeight;
  TextAttr font;
  Screen screen;
  int visualInfo = 0;
  std::uint32_t signals = 0;
  int allocations = 0;
  // Goes up for each thing handed out and down for each one given back: libraries, interfaces,
  // memory blocks, the screen lock, visual info, gadget lists, windows and requesters. A program
  // that returns everything ends at 0.
  int outstanding = 0;
  bool busy = false;
  bool ranOut = false;

  std::map<std::string, std::unique_ptr<Library>> libraries;
  std::unique_ptr<Graphics> graphics;
  std::unique_ptr<DOS> dos;
  std::unique_ptr<Intuition> intuition;
  std::unique_ptr<GadTools> gadtools;
  std::unique_ptr<Asl> asl;
  std::unique_ptr<ScriptedWindow> window;
  std::unique_ptr<ScriptedWindow> closedWindow;
  // Owns the gadgets FindGadget makes up for ids that the window does not have, so that messages
  // can go on pointing to them.
  std::vector<std::unique_ptr<ScriptedGadget>> strayGadgets;

  std::deque<std::vector<ScriptedMessage>> script;
  std::deque<RequesterAnswer> answers;
  std::deque<std::int32_t> choices;
  std::function<void(const std::string&)> onCommand;

  std::vector<std::string> calls;
  std::vector<RecordedGadget> gadgets;
  std::vector<TagItem> windowTags;
  std::vector<RecordedRequest> requests;
  std::vector<std::string> pointer;
  std::vector<std::string> commands;
  std::vector<std::string> fileRequests;
  std::vector<std::string> requestedDrawers;
  std::vector<std::string> requestedFiles;
  std::vector<std::string> windowTitles;
  std::map<std::string, std::vector<TagItem>> requesterTags;
  std::map<std::uint16_t, std::string> textsAtClose;
  std::vector<std::string> shownTexts;
};

// The initializers read the member options, since opts has been moved from by then. This needs
// options to stay declared before fontHeight and font.
ScriptedPlatform::Impl::Impl(Options opts)
    : options(std::move(opts)),
      fontHeight(options.fontHeight),
      font{"topaz.font", static_cast<std::uint16_t>(options.fontHeight)} {
  screen.Font = &font;
  screen.WBorTop = static_cast<std::int8_t>(options.wBorTop);
  screen.WBorLeft = static_cast<std::int8_t>(options.wBorLeft);
  screen.WBorRight = static_cast<std::int8_t>(options.wBorLeft);
  screen.WBorBottom = 2;
  screen.Width = 640;
  screen.Height = 480;
  graphics = std::make_unique<Graphics>();
  dos = std::make_unique<DOS>(this);
  intuition = std::make_unique<Intuition>(this);
  gadtools = std::make_unique<GadTools>(this);
  asl = std::make_unique<Asl>(this);
}

Library* ScriptedPlatform::Impl::OpenLibrary(const char* name, std::uint32_t version) {
  std::string libraryName = Text(name);
  Record("OpenLibrary " + libraryName + " " + std::to_string(version));
  auto known = options.libraryVersions.find(libraryName);
  // A library that the options do not list counts as version 50, so a test names only those it
  // wants old or absent.
  int has = known == options.libraryVersions.end() ? 50 : known->second;
  // Zero or less means absent. That is tested first because a negative number would turn into a
  // huge version in the cast.
  if (has <= 0 || static_cast<std::uint32_t>(has) < version)
    return nullptr;
  auto library = std::make_unique<Library>();
  library->lib_Version = static_cast<std::uint16_t>(has);
  Library* result = library.get();
  libraries[libraryName] = std::move(library);
  // Points at the map's own key, which stays in place as long as the entry does; libraryName ends
  // with this call.
  result->lib_Name = libraries.find(libraryName)->first.c_str();
  ++outstanding;
  return result;
}

void ScriptedPlatform::Impl::CloseLibrary(Library* library) {
  Record("CloseLibrary " + Text(library->lib_Name));
  --outstanding;
}

Interface* ScriptedPlatform::Impl::GetInterface(Library* library, const char* name,
                                                std::uint32_t version, const TagItem*) {
  std::string libraryName = Text(library->lib_Name);
  Record("GetInterface " + libraryName + " " + Text(name) + " " + std::to_string(version));
  // Only version 1 of "main" exists. Other requests are logged and refused, without being counted.
  if (Text(name) != "main" || version != 1)
    return nullptr;
  Interface* iface = nullptr;
  if (libraryName == "graphics.library")
    iface = graphics.get();
  else if (libraryName == "dos.library")
    iface = dos.get();
  else if (libraryName == "intuition.library")
    iface = intuition.get();
  else if (libraryName == "gadtools.library")
    iface = gadtools.get();
  else if (libraryName == "asl.library")
    iface = asl.get();
  if (iface != nullptr)
    ++outstanding;
  return iface;
}

void ScriptedPlatform::Impl::DropInterface(Interface* iface) {
  std::string which = iface == graphics.get()    ? "graphics.library"
                      : iface == dos.get()       ? "dos.library"
                      : iface == intuition.get() ? "intuition.library"
                      : iface == gadtools.get()  ? "gadtools.library"
                      : iface == asl.get()       ? "asl.library"
                                                 : "?";
  Record("DropInterface " + which);
  --outstanding;
}

void* ScriptedPlatform::Impl::AllocVec(std::uint32_t size, std::uint32_t flags) {
  ++allocations;
  Record("AllocVec " + std::to_string(size));
  // Attempts are counted from 1, failed ones included: a failAllocation of 2 fails the second call
  // alone, and 0 fails none.
  if (options.failAllocation == allocations)
    return nullptr;
  void* block = (flags & MEMF_CLEAR) != 0 ? std::calloc(size, 1) : std::malloc(size);
  if (block != nullptr)
    ++outstanding;
  return block;
}

void ScriptedPlatform::Impl::FreeVec(void* block) {
  Record("FreeVec");
  std::free(block);
  --outstanding;
}

Gadget* ScriptedPlatform::Impl::FindGadget(std::uint16_t id) {
  if (window) {
    for (Gadget* gadget = window->gadgets; gadget != nullptr; gadget = gadget->NextGadget) {
      if (gadget->GadgetID == id)
        return gadget;
    }
  }
  // No gadget in the window has this id, or there is no window. A substitute with the id is made,
  // so the message still carries a gadget that can be read.
  strayGadgets.push_back(std::make_unique<ScriptedGadget>());
  strayGadgets.back()->GadgetID = id;
  return strayGadgets.back().get();
}

void ScriptedPlatform::Impl::PostNow(const ScriptedMessage& scripted) {
  // Without an open window there is no port to receive the message, so it is dropped.
  if (!window)
    return;
  // Freed by GT_ReplyIMsg, or by CloseWindow if it is still queued when the window goes.
  auto message = new IntuiMessage();
  message->Class = scripted.messageClass;
  message->Code = scripted.code;
  message->IDCMPWindow = window.get();
  if (scripted.messageClass == IDCMP_GADGETUP)
    message->IAddress = FindGadget(scripted.gadgetId);
  PutMsg(window->UserPort, message);
}

std::uint32_t ScriptedPlatform::Impl::Wait(std::uint32_t signalSet) {
  Record("Wait");
  // A wanted signal that is already set, for instance after Post, uses up no batch. Otherwise
  // exactly one batch is posted, so two queued batches answer two such waits. An empty batch sets
  // nothing, and Wait then returns 0.
  if ((signals & signalSet) == 0) {
    if (!script.empty()) {
      for (const ScriptedMessage& message : script.front())
        PostNow(message);
      script.pop_front();
    } else {
      // Nothing is left to play. A close message lets the program's loop end instead of waiting
      // forever, and the flag tells the test that this happened.
      ranOut = true;
      PostNow(ScriptedMessage::CloseWindow());
    }
  }
  std::uint32_t received = signals & signalSet;
  // Only the signals waited for are cleared; others stay set for a later Wait.
  signals &= ~signalSet;
  return received;
}

ScriptedPlatform::ScriptedPlatform(Options options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

ScriptedPlatform::~ScriptedPlatform() = default;

ExecIFace* ScriptedPlatform::exec() {
  return impl_.get();
}

void ScriptedPlatform::Queue(std::vector<ScriptedMessage> batch) {
  impl_->script.push_back(std::move(batch));
}

void ScriptedPlatform::QueueAnswer(RequesterAnswer answer) {
  impl_->answers.push_back(std::move(answer));
}

void ScriptedPlatform::QueueChoice(std::int32_t button) {
  impl_->choices.push_back(button);
}

void ScriptedPlatform::OnCommand(std::function<void(const std::string&)> action) {
  impl_->onCommand = std::move(action);
}

// Delivers at once, ahead of the queued batches, and so suits an OnCommand action. It has no
// effect while no window is open.
void ScriptedPlatform::Post(ScriptedMessage message) {
  impl_->PostNow(message);
}

const std::vector<std::string>& ScriptedPlatform::calls() const {
  return impl_->calls;
}
const std::vector<RecordedGadget>& ScriptedPlatform::gadgets() const {
  return impl_->gadgets;
}
const std::vector<TagItem>& ScriptedPlatform::windowTags() const {
  return impl_->windowTags;
}
const std::vector<RecordedRequest>& ScriptedPlatform::requests() const {
  return impl_->requests;
}
const std::vector<std::string>& ScriptedPlatform::pointer() const {
  return impl_->pointer;
}
const std::vector<std::string>& ScriptedPlatform::commands() const {
  return impl_->commands;
}
const std::vector<std::string>& ScriptedPlatform::fileRequests() const {
  return impl_->fileRequests;
}
const std::vector<std::string>& ScriptedPlatform::requestedDrawers() const {
  return impl_->requestedDrawers;
}
const std::vector<std::string>& ScriptedPlatform::requestedFiles() const {
  return impl_->requestedFiles;
}
const std::vector<std::string>& ScriptedPlatform::windowTitles() const {
  return impl_->windowTitles;
}
std::vector<TagItem> ScriptedPlatform::RequesterTags(const std::string& title) const {
  auto found = impl_->requesterTags.find(title);
  return found == impl_->requesterTags.end() ? std::vector<TagItem>() : found->second;
}
bool ScriptedPlatform::scriptRanOut() const {
  return impl_->ranOut;
}
int ScriptedPlatform::outstanding() const {
  return impl_->outstanding;
}

// Also empty for a gadget without text and before the window has closed, since the texts are
// collected only in CloseWindow.
std::string ScriptedPlatform::TextAtClose(std::uint16_t id) const {
  auto found = impl_->textsAtClose.find(id);
  return found == impl_->textsAtClose.end() ? std::string() : found->second;
}
const std::vector<std::string>& ScriptedPlatform::shownTexts() const {
  return impl_->shownTexts;
}

}  // namespace platform::gui
