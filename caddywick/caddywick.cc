#include "caddywick/caddywick.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "platform/gui/asl.h"
#include "platform/gui/dos.h"
#include "platform/gui/gadtools.h"
#include "platform/gui/intuition.h"
#include "platform/shell/command_line.h"

using namespace platform::gui;

const char CADDYWICK_VERSION_STRING[] = "$VER: Caddywick 1.1 (27.08.2001)";

CaddywickLayout ComputeLayout(int fontHeight, int windowTopBorder) {
  return CaddywickLayout{fontHeight, windowTopBorder + fontHeight + 1};
}

std::optional<std::string> BuildCommandLine(std::string_view commandTemplate,
                                            std::string_view first, std::string_view second) {
  std::string line;
  int placeholders = 0;
  for (std::size_t i = 0; i < commandTemplate.size(); ++i) {
    if (commandTemplate[i] == '%' && i + 1 < commandTemplate.size() &&
        commandTemplate[i + 1] == 's' && placeholders < 2) {
      line += platform::EscapeQuotedText(placeholders == 0 ? first : second);
      ++placeholders;
      ++i;
      continue;
    }
    line += commandTemplate[i];
  }
  if (line.size() > CADDYWICK_BUFFER_SIZE)
    return std::nullopt;
  return line;
}

namespace {

// The libraries and the versions the program needs.
constexpr char GRAPHICS_NAME[] = "graphics.library";
constexpr char DOS_NAME[] = "dos.library";
constexpr char INTUITION_NAME[] = "intuition.library";
constexpr char GADTOOLS_NAME[] = "gadtools.library";
constexpr char ASL_NAME[] = "asl.library";
constexpr std::uint32_t SYSTEM_LIBRARY_VERSION = 39;
constexpr std::uint32_t TOOLKIT_LIBRARY_VERSION = 37;

// Every buffer holds CADDYWICK_BUFFER_SIZE characters and its zero byte.
constexpr std::uint32_t BUFFER_STORAGE = CADDYWICK_BUFFER_SIZE + 1;

// The message requesters: all titled "Caddywick", with the one button "OK".
constexpr char REQUEST_TITLE[] = "Caddywick";
constexpr char REQUEST_BUTTON[] = "OK";
constexpr char NO_MEMORY_TEXT[] = "Not enough memory!";
constexpr char NO_GADTOOLS_TEXT[] = "Unable to open\ngadtools.library\nv37 or greater";
constexpr char NO_ASL_TEXT[] = "Unable to open\nasl.library\nv37 or greater";
constexpr char NO_INPUT_TEXT[] = "Input file does not exist!";
constexpr char LIST_FAILED_TEXT[] = "List utility did not\ncomplete successfully";
constexpr char CONVERSION_FAILED_TEXT[] = "Conversion did not\ncomplete successfully";

constexpr EasyStruct MakeRequest(const char* text) {
  return EasyStruct{sizeof(EasyStruct), 0, REQUEST_TITLE, text, REQUEST_BUTTON};
}

const EasyStruct noMemoryRequest = MakeRequest(NO_MEMORY_TEXT);
const EasyStruct noGadToolsRequest = MakeRequest(NO_GADTOOLS_TEXT);
const EasyStruct noAslRequest = MakeRequest(NO_ASL_TEXT);
const EasyStruct noInputRequest = MakeRequest(NO_INPUT_TEXT);
const EasyStruct listFailedRequest = MakeRequest(LIST_FAILED_TEXT);
const EasyStruct conversionFailedRequest = MakeRequest(CONVERSION_FAILED_TEXT);

// The question before an action replaces a file: "Replace NAME?" with the
// buttons Replace (1) and Cancel (0, also the close box).
constexpr char REPLACE_TEXT_START[] = "Replace ";
constexpr char REPLACE_TEXT_END[] = "?";
constexpr char REPLACE_BUTTONS[] = "Replace|Cancel";
constexpr std::int32_t REPLACE_BUTTON = 1;

// The window's title, and what it says after an action: what was written
// (the output's file part), or which file was kept.
constexpr char WINDOW_TITLE[] = "Caddywick";
constexpr char CREATED_TITLE[] = "Caddywick: created ";
constexpr char REPLACED_TITLE[] = "Caddywick: replaced ";
constexpr char LISTED_TITLE[] = "Caddywick: listed ";
constexpr char LISTED_INTO[] = " in ";
constexpr char KEPT_TITLE[] = "Caddywick: kept ";
// SetWindowTitles: leave the screen's title as it is.
const char* const UNCHANGED_SCREEN_TITLE = reinterpret_cast<const char*>(-1);

// The extensions that choose the machine when an input is chosen, in any
// case: ZX80 programs are .o and .80, ZX81 programs .p, .81 and .p81.
constexpr const char* ZX80_EXTENSIONS[] = {"o", "80"};
constexpr const char* ZX81_EXTENSIONS[] = {"p", "81", "p81"};
// The extension a conversion's output gets, by direction: a .P file
// becomes .81, a .81 file .P (in capitals for a name in capitals).
constexpr const char* CONVERTED_EXTENSIONS[] = {"81", "p"};

// The entries of the two cycle gadgets.
const char* const machineLabels[] = {"ZX80", "ZX81", nullptr};
const char* const directionLabels[] = {"P -> 81", "81 -> P", nullptr};

// The gadget table: what CreateGadgets makes, in the order it makes them.
struct GadgetDescription {
  std::uint16_t id;
  std::uint32_t kind;
  const char* label;
  int left;
  int row;
};
constexpr GadgetDescription gadgetDescriptions[CADDYWICK_GADGET_COUNT] = {
    {GID_INPUT, BUTTON_KIND, "Input", CaddywickLayout::LEFT_COLUMN, 1},
    {GID_MACHINE, CYCLE_KIND, "", CaddywickLayout::LEFT_COLUMN, 3},
    {GID_INPUT_NAME, TEXT_KIND, " ", CaddywickLayout::RIGHT_COLUMN, 1},
    {GID_VIEW, BUTTON_KIND, "View", CaddywickLayout::RIGHT_COLUMN, 3},
    {GID_CONVERT, BUTTON_KIND, "Convert", CaddywickLayout::RIGHT_COLUMN, 4},
    {GID_DIRECTION, CYCLE_KIND, "", CaddywickLayout::LEFT_COLUMN, 4},
    {GID_OUTPUT, BUTTON_KIND, "Output", CaddywickLayout::LEFT_COLUMN, 2},
    {GID_OUTPUT_NAME, TEXT_KIND, "", CaddywickLayout::RIGHT_COLUMN, 2},
};

// The extra tags of each kind of gadget.
const TagItem textGadgetTags[] = {{GTTX_Border, 1}, {TAG_DONE, 0}};
const TagItem machineCycleTags[] = {
    {GTCY_Labels, reinterpret_cast<std::intptr_t>(machineLabels)}, {GTCY_Active, 1}, {TAG_DONE, 0}};
const TagItem directionCycleTags[] = {
    {GTCY_Labels, reinterpret_cast<std::intptr_t>(directionLabels)}, {TAG_DONE, 0}};

const TagItem* ExtraTags(std::uint16_t id) {
  switch (id) {
    case GID_INPUT_NAME:
    case GID_OUTPUT_NAME:
      return textGadgetTags;
    case GID_MACHINE:
      return machineCycleTags;
    case GID_DIRECTION:
      return directionCycleTags;
    default:
      return nullptr;
  }
}

// The file requesters' titles and pattern.
constexpr char INPUT_REQUEST_TITLE[] = "Select file...";
constexpr char OUTPUT_REQUEST_TITLE[] = "Select output file...";
constexpr char INPUT_PATTERN[] = "#?.(p|81|p81|o|80)";

// The variable that names the user's home folder.
constexpr char HOME_VARIABLE[] = "HOME";

// The pointer while an action runs, and the empty tag list (the normal
// pointer, and the options of every shell command).
const TagItem busyPointerTags[] = {{WA_BusyPointer, 1}, {WA_PointerDelay, 1}, {TAG_DONE, 0}};
const TagItem emptyTags[] = {{TAG_DONE, 0}};

// Copies `text` into a buffer of BUFFER_STORAGE bytes, at most
// CADDYWICK_BUFFER_SIZE characters of it.
void CopyText(char* buffer, const char* text) {
  std::size_t length = std::strlen(text);
  if (length > CADDYWICK_BUFFER_SIZE)
    length = CADDYWICK_BUFFER_SIZE;
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}

// What the output file is before and after a command: which file, how long
// and of when, or nothing when there is no such file (a drawer never
// counts).
using OutputState = std::optional<FileInfoBlock>;

// What an action writes: a listing (View) or a snapshot (Convert).
enum class Written { kListing, kSnapshot };

// A file this run wrote, as the action left it: an action of the same kind
// replaces it without asking as long as it is still that file, unchanged.
struct WrittenFile {
  FileInfoBlock info;
  Written kind;
};

// The extension of `path`'s last component (after its last "."), in lower
// case; empty when it has none.
std::string LowerExtension(const char* path) {
  const char* name = path;
  for (const char* c = path; *c != '\0'; ++c) {
    if (*c == '/' || *c == ':')
      name = c + 1;
  }
  const char* dot = std::strrchr(name, '.');
  std::string extension;
  if (dot == nullptr || dot == name)
    return extension;
  for (const char* c = dot + 1; *c != '\0'; ++c)
    extension += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  return extension;
}

bool IsOneOf(const std::string& extension, const auto& list) {
  for (const char* entry : list) {
    if (extension == entry)
      return true;
  }
  return false;
}

class Caddywick {
 public:
  Caddywick(ExecIFace* exec, const WBStartup* startup) : IExec(exec), wbMessage(startup) {}
  int Run();

 private:
  template <typename IFace>
  bool OpenLibrary(const char* name, std::uint32_t version, Library*& base, IFace*& iface);
  template <typename IFace>
  void CloseLibrary(Library*& base, IFace*& iface);
  void ShowRequest(const EasyStruct& request);
  bool BuildFixedData();
  bool AllocateRequesters();
  void EnterProgramDrawer();
  bool CreateGadgets();
  bool OpenMainWindow();
  void RunEventLoop();
  void HandleMessage(const IntuiMessage* message, bool& closeRequested);
  void ChooseFile(FileRequester* requester, char* path, Gadget* textGadget,
                  const TagItem* tags = nullptr);
  void MachineFromInput();
  bool ChooseConvertedOutput();
  bool MayReplace(const OutputState& before, Written kind);
  void Remember(const OutputState& after, Written kind);
  void SetTitle(std::string title);
  void ViewListing();
  void ConvertSnapshot();
  std::optional<std::int32_t> RunCommand(const char* commandTemplate, const char* first,
                                         const char* second = nullptr);
  bool FileExists(const char* path);
  OutputState ExamineOutput(const char* path);
  const char* InitialDrawer();
  void CleanUp();

  ExecIFace* IExec;
  const WBStartup* wbMessage;

  Library* GfxBase = nullptr;
  Interface* IGraphics = nullptr;
  Library* DOSBase = nullptr;
  DOSIFace* IDOS = nullptr;
  Library* IntuitionBase = nullptr;
  IntuitionIFace* IIntuition = nullptr;
  Library* GadToolsBase = nullptr;
  GadToolsIFace* IGadTools = nullptr;
  Library* AslBase = nullptr;
  AslIFace* IAsl = nullptr;

  // The program state.
  char* inputPath = nullptr;
  char* outputPath = nullptr;
  char* commandLine = nullptr;
  std::int32_t machineChoice = 1;
  std::int32_t conversionDirection = 0;
  platform::FileLock previousDirectory = nullptr;
  bool directoryChanged = false;
  Screen* publicScreen = nullptr;
  void* visualInfo = nullptr;
  Gadget* gadgetList = nullptr;
  Gadget* gadgets[CADDYWICK_GADGET_COUNT] = {};
  Window* mainWindow = nullptr;
  FileRequester* inputRequester = nullptr;
  FileRequester* outputRequester = nullptr;
  // What the window's title says (the window refers to it).
  std::string windowTitle = WINDOW_TITLE;
  // The files this run's actions wrote, as each action left them.
  std::vector<WrittenFile> written;
};

template <typename IFace>
bool Caddywick::OpenLibrary(const char* name, std::uint32_t version, Library*& base,
                            IFace*& iface) {
  base = IExec->OpenLibrary(name, version);
  if (base == nullptr)
    return false;
  Interface* main = IExec->GetInterface(base, "main", 1, nullptr);
  iface = dynamic_cast<IFace*>(main);
  if (iface == nullptr) {
    if (main != nullptr)
      IExec->DropInterface(main);
    IExec->CloseLibrary(base);
    base = nullptr;
    return false;
  }
  return true;
}

template <typename IFace>
void Caddywick::CloseLibrary(Library*& base, IFace*& iface) {
  if (iface != nullptr)
    IExec->DropInterface(iface);
  if (base != nullptr)
    IExec->CloseLibrary(base);
  iface = nullptr;
  base = nullptr;
}

void Caddywick::ShowRequest(const EasyStruct& request) {
  IIntuition->EasyRequestArgs(nullptr, &request, nullptr, nullptr);
}

bool Caddywick::BuildFixedData() {
  inputPath = static_cast<char*>(IExec->AllocVec(BUFFER_STORAGE, MEMF_CLEAR));
  outputPath = static_cast<char*>(IExec->AllocVec(BUFFER_STORAGE, MEMF_CLEAR));
  commandLine = static_cast<char*>(IExec->AllocVec(BUFFER_STORAGE, MEMF_CLEAR));
  return inputPath != nullptr && outputPath != nullptr && commandLine != nullptr;
}

// The drawer the file requesters open in: for a Workbench start the user's
// home folder (the variable HOME, read into the command buffer, which is
// free until a command is built; the requesters copy it), so that they do
// not open among the programs. Null for a start from a shell, or without a
// HOME that fits: the requesters then open in the current directory.
const char* Caddywick::InitialDrawer() {
  if (wbMessage == nullptr)
    return nullptr;
  const std::int32_t length =
      IDOS->GetVar(HOME_VARIABLE, commandLine, static_cast<std::int32_t>(BUFFER_STORAGE), 0);
  if (length <= 0 || static_cast<std::uint32_t>(length) >= BUFFER_STORAGE)
    return nullptr;
  return commandLine;
}

bool Caddywick::AllocateRequesters() {
  const char* drawer = InitialDrawer();
  // The initial drawer comes last; without one its entry ends the list.
  const TagItem drawerTag = {drawer != nullptr ? ASLFR_InitialDrawer : TAG_DONE,
                             reinterpret_cast<std::intptr_t>(drawer)};
  const TagItem inputTags[] = {
      {ASLFR_TitleText, reinterpret_cast<std::intptr_t>(INPUT_REQUEST_TITLE)},
      {ASLFR_RejectIcons, 1},
      {ASLFR_InitialPattern, reinterpret_cast<std::intptr_t>(INPUT_PATTERN)},
      drawerTag,
      {TAG_DONE, 0}};
  const TagItem outputTags[] = {
      {ASLFR_TitleText, reinterpret_cast<std::intptr_t>(OUTPUT_REQUEST_TITLE)},
      {ASLFR_RejectIcons, 1},
      {ASLFR_DoSaveMode, 1},
      drawerTag,
      {TAG_DONE, 0}};
  inputRequester = static_cast<FileRequester*>(IAsl->AllocAslRequest(ASL_FileRequest, inputTags));
  if (inputRequester != nullptr)
    outputRequester =
        static_cast<FileRequester*>(IAsl->AllocAslRequest(ASL_FileRequest, outputTags));
  commandLine[0] = '\0';
  return inputRequester != nullptr && outputRequester != nullptr;
}

// A Workbench start: the program's own drawer becomes the current directory,
// so the tools beside it are found by their bare names.
void Caddywick::EnterProgramDrawer() {
  if (wbMessage == nullptr || wbMessage->sm_NumArgs < 1 || wbMessage->sm_ArgList == nullptr)
    return;
  const WBArg& programIcon = wbMessage->sm_ArgList[0];
  if (programIcon.wa_Lock == nullptr || programIcon.wa_Name == nullptr)
    return;
  previousDirectory = IDOS->CurrentDir(programIcon.wa_Lock);
  directoryChanged = true;
}

bool Caddywick::CreateGadgets() {
  publicScreen = IIntuition->LockPubScreen(nullptr);
  if (publicScreen == nullptr || publicScreen->Font == nullptr)
    return false;
  const CaddywickLayout layout = ComputeLayout(publicScreen->Font->ta_YSize, publicScreen->WBorTop);
  visualInfo = IGadTools->GetVisualInfoA(publicScreen, emptyTags);
  if (visualInfo == nullptr)
    return false;
  Gadget* previous = IGadTools->CreateContext(&gadgetList);
  if (previous == nullptr)
    return false;
  for (const GadgetDescription& description : gadgetDescriptions) {
    NewGadget newGadget;
    newGadget.ng_LeftEdge = static_cast<std::int16_t>(description.left);
    newGadget.ng_TopEdge = static_cast<std::int16_t>(layout.RowTop(description.row));
    newGadget.ng_Width = CaddywickLayout::GADGET_WIDTH;
    newGadget.ng_Height = static_cast<std::int16_t>(layout.GadgetHeight());
    newGadget.ng_GadgetText = description.label;
    newGadget.ng_TextAttr = publicScreen->Font;
    newGadget.ng_GadgetID = description.id;
    newGadget.ng_Flags = 0;
    newGadget.ng_VisualInfo = visualInfo;
    newGadget.ng_UserData = nullptr;
    previous =
        IGadTools->CreateGadgetA(description.kind, previous, &newGadget, ExtraTags(description.id));
    if (previous == nullptr)
      return false;
    gadgets[description.id] = previous;
  }
  return true;
}

bool Caddywick::OpenMainWindow() {
  const CaddywickLayout layout = ComputeLayout(publicScreen->Font->ta_YSize, publicScreen->WBorTop);
  const TagItem windowTags[] = {
      {WA_InnerWidth, CaddywickLayout::INNER_WIDTH},
      {WA_InnerHeight, layout.InnerHeight()},
      {WA_IDCMP, IDCMP_CLOSEWINDOW | IDCMP_MENUPICK | IDCMP_GADGETUP | IDCMP_REFRESHWINDOW},
      {WA_Gadgets, reinterpret_cast<std::intptr_t>(gadgetList)},
      {WA_Title, reinterpret_cast<std::intptr_t>("Caddywick")},
      {WA_DragBar, 1},
      {WA_DepthGadget, 1},
      {WA_CloseGadget, 1},
      {WA_Activate, 1},
      {WA_NewLookMenus, 1},
      {WA_AutoAdjust, 1},
      {TAG_DONE, 0},
  };
  mainWindow = IIntuition->OpenWindowTagList(nullptr, windowTags);
  return mainWindow != nullptr;
}

void Caddywick::RunEventLoop() {
  const std::uint32_t signalMask = 1u << mainWindow->UserPort->mp_SigBit;
  bool closeRequested = false;
  while (!closeRequested) {
    const std::uint32_t signals = IExec->Wait(signalMask);
    if ((signals & signalMask) == 0)
      continue;
    while (!closeRequested) {
      IntuiMessage* message = IGadTools->GT_GetIMsg(mainWindow->UserPort);
      if (message == nullptr)
        break;
      HandleMessage(message, closeRequested);
      IGadTools->GT_ReplyIMsg(message);
    }
  }
}

void Caddywick::HandleMessage(const IntuiMessage* message, bool& closeRequested) {
  switch (message->Class) {
    case IDCMP_GADGETUP: {
      const Gadget* gadget = static_cast<const Gadget*>(message->IAddress);
      if (gadget == nullptr)
        return;
      switch (gadget->GadgetID) {
        case GID_INPUT:
          ChooseFile(inputRequester, inputPath, gadgets[GID_INPUT_NAME]);
          MachineFromInput();
          break;
        case GID_OUTPUT:
          ChooseFile(outputRequester, outputPath, gadgets[GID_OUTPUT_NAME]);
          break;
        case GID_MACHINE:
          machineChoice = message->Code;
          break;
        case GID_DIRECTION:
          conversionDirection = message->Code;
          break;
        case GID_VIEW:
          ViewListing();
          break;
        case GID_CONVERT:
          ConvertSnapshot();
          break;
        default:
          break;
      }
      break;
    }
    case IDCMP_CLOSEWINDOW:
      closeRequested = true;
      break;
    case IDCMP_REFRESHWINDOW:
      IGadTools->GT_BeginRefresh(mainWindow);
      IGadTools->GT_EndRefresh(mainWindow, true);
      break;
    default:
      break;
  }
}

// The Input and Output buttons. The requester's result is not examined: the
// path is rebuilt from its fields also when the user cancelled. When drawer
// and file do not fit together, AddPart leaves the drawer alone in the path.
void Caddywick::ChooseFile(FileRequester* requester, char* path, Gadget* textGadget,
                           const TagItem* tags) {
  IAsl->AslRequest(requester, tags);
  CopyText(path, requester->fr_Drawer);
  IDOS->AddPart(path, requester->fr_File, CADDYWICK_BUFFER_SIZE);
  const TagItem textTags[] = {{GTTX_Text, reinterpret_cast<std::intptr_t>(IDOS->FilePart(path))},
                              {TAG_DONE, 0}};
  IGadTools->GT_SetGadgetAttrsA(textGadget, mainWindow, nullptr, textTags);
}

// An input's extension sets the machine: .o and .80 the ZX80, .p, .81 and
// .p81 the ZX81 (in any case); the cycle gadget shows it, and the user can
// still change it. Any other name leaves the choice alone.
void Caddywick::MachineFromInput() {
  const std::string extension = LowerExtension(inputPath);
  std::int32_t machine = machineChoice;
  if (IsOneOf(extension, ZX80_EXTENSIONS))
    machine = 0;
  else if (IsOneOf(extension, ZX81_EXTENSIONS))
    machine = 1;
  if (machine == machineChoice)
    return;
  machineChoice = machine;
  const TagItem cycleTags[] = {{GTCY_Active, machine}, {TAG_DONE, 0}};
  IGadTools->GT_SetGadgetAttrsA(gadgets[GID_MACHINE], mainWindow, nullptr, cycleTags);
}

// A Convert with no output chosen (the temporary file, or an empty path)
// asks for one first: the Output requester opens in the input's drawer on
// the input's name with the converted extension (frog.p -> frog.81, FROG.81
// -> FROG.P). False when the user cancelled it.
bool Caddywick::ChooseConvertedOutput() {
  if (outputPath[0] != '\0' && std::strcmp(outputPath, CADDYWICK_TEMP_FILE) != 0)
    return true;
  const char* name = IDOS->FilePart(inputPath);
  const std::string drawer(inputPath, static_cast<std::size_t>(name - inputPath));
  std::string file(name);
  // A name written in capitals (FROG.81) gets a capital extension (FROG.P).
  bool upper = false;
  bool lower = false;
  for (const char c : file) {
    upper = upper || std::isupper(static_cast<unsigned char>(c)) != 0;
    lower = lower || std::islower(static_cast<unsigned char>(c)) != 0;
  }
  upper = upper && !lower;
  const std::size_t dot = file.rfind('.');
  if (dot != std::string::npos && dot > 0)
    file.resize(dot);
  std::string extension = CONVERTED_EXTENSIONS[conversionDirection == 0 ? 0 : 1];
  if (upper) {
    for (char& c : extension)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  file += "." + extension;
  // AddPart's drawer keeps its ending "/" or ":"; the requester takes the
  // drawer without the "/".
  std::string requesterDrawer = drawer;
  if (requesterDrawer.size() > 1 && requesterDrawer.back() == '/')
    requesterDrawer.pop_back();
  const TagItem tags[] = {
      {ASLFR_InitialDrawer, reinterpret_cast<std::intptr_t>(requesterDrawer.c_str())},
      {ASLFR_InitialFile, reinterpret_cast<std::intptr_t>(file.c_str())},
      {TAG_DONE, 0}};
  if (!IAsl->AslRequest(outputRequester, tags))
    return false;
  // The confirmed fields go into the output path as the Output button puts
  // them; the requester is not shown a second time.
  CopyText(outputPath, outputRequester->fr_Drawer);
  IDOS->AddPart(outputPath, outputRequester->fr_File, CADDYWICK_BUFFER_SIZE);
  const TagItem textTags[] = {
      {GTTX_Text, reinterpret_cast<std::intptr_t>(IDOS->FilePart(outputPath))}, {TAG_DONE, 0}};
  IGadTools->GT_SetGadgetAttrsA(gadgets[GID_OUTPUT_NAME], mainWindow, nullptr, textTags);
  return outputPath[0] != '\0';
}

// Whether an action of `kind` may write into the output, which stands as
// `before`: yes when there is no file there, when it is the temporary file,
// or when this run's last action of the same kind wrote it and it is
// unchanged since; otherwise the user is asked, and Cancel keeps the file.
bool Caddywick::MayReplace(const OutputState& before, Written kind) {
  if (!before || std::strcmp(outputPath, CADDYWICK_TEMP_FILE) == 0)
    return true;
  for (const WrittenFile& file : written) {
    if (file.kind == kind && file.info == *before)
      return true;
  }
  const std::string text =
      std::string(REPLACE_TEXT_START) + IDOS->FilePart(outputPath) + REPLACE_TEXT_END;
  const EasyStruct question{sizeof(EasyStruct), 0, REQUEST_TITLE, text.c_str(), REPLACE_BUTTONS};
  if (IIntuition->EasyRequestArgs(nullptr, &question, nullptr, nullptr) == REPLACE_BUTTON)
    return true;
  SetTitle(KEPT_TITLE + std::string(IDOS->FilePart(outputPath)));
  return false;
}

// Notes the output an action of `kind` wrote, in place of what was noted
// for that file before.
void Caddywick::Remember(const OutputState& after, Written kind) {
  if (!after)
    return;
  std::erase_if(written, [&after](const WrittenFile& file) {
    return file.info.fib_Device == after->fib_Device && file.info.fib_DiskKey == after->fib_DiskKey;
  });
  written.push_back(WrittenFile{*after, kind});
}

void Caddywick::SetTitle(std::string title) {
  if (title == windowTitle)
    return;
  windowTitle = std::move(title);
  IIntuition->SetWindowTitles(mainWindow, windowTitle.c_str(), UNCHANGED_SCREEN_TITLE);
}

// View: the lister writes the listing into the output file, the viewer
// shows it, titled with the input's file name. The listing counts when the
// lister returned 0 and the output exists, or when this run made or rewrote
// the output (a lister that finds an invalid program writes a listing that
// says so and returns 1). An output left as it was - an earlier listing -
// is never shown as if it were this one. A file the lister would replace
// is asked about first (MayReplace); the title says what was listed.
void Caddywick::ViewListing() {
  IIntuition->SetWindowPointerA(mainWindow, busyPointerTags);
  SetTitle(WINDOW_TITLE);
  if (!FileExists(inputPath)) {
    ShowRequest(noInputRequest);
  } else if (const OutputState before = ExamineOutput(outputPath);
             MayReplace(before, Written::kListing)) {
    const std::optional<std::int32_t> code = RunCommand(
        machineChoice == 0 ? ZX80_LIST_TEMPLATE : ZX81_LIST_TEMPLATE, inputPath, outputPath);
    const OutputState after = ExamineOutput(outputPath);
    if (code && after && (*code == 0 || after != before)) {
      Remember(after, Written::kListing);
      std::string title = LISTED_TITLE + std::string(IDOS->FilePart(inputPath));
      if (std::strcmp(outputPath, CADDYWICK_TEMP_FILE) != 0)
        title += LISTED_INTO + std::string(IDOS->FilePart(outputPath));
      SetTitle(std::move(title));
      RunCommand(VIEWER_TEMPLATE, outputPath, IDOS->FilePart(inputPath));
    } else {
      ShowRequest(listFailedRequest);
    }
  }
  IIntuition->SetWindowPointerA(mainWindow, emptyTags);
}

// Convert: done only when the converter returned 0 and the output exists.
// With no output chosen the user picks one first; a file the converter
// would replace is asked about (MayReplace); the title says what was
// written.
void Caddywick::ConvertSnapshot() {
  IIntuition->SetWindowPointerA(mainWindow, busyPointerTags);
  SetTitle(WINDOW_TITLE);
  if (!FileExists(inputPath)) {
    ShowRequest(noInputRequest);
  } else if (!ChooseConvertedOutput()) {
    // Cancelled: nothing is written.
  } else if (const OutputState before = ExamineOutput(outputPath);
             MayReplace(before, Written::kSnapshot)) {
    const std::optional<std::int32_t> code = RunCommand(
        conversionDirection == 0 ? P_TO_81_TEMPLATE : FROM_81_TO_P_TEMPLATE, inputPath, outputPath);
    const OutputState after = ExamineOutput(outputPath);
    if (!code || *code != 0 || !after) {
      ShowRequest(conversionFailedRequest);
    } else {
      Remember(after, Written::kSnapshot);
      SetTitle((before ? REPLACED_TITLE : CREATED_TITLE) + std::string(IDOS->FilePart(outputPath)));
    }
  }
  IIntuition->SetWindowPointerA(mainWindow, emptyTags);
}

// Builds commandLine and runs it. Returns the command's return code (-1
// when it could not be started), or nothing when the line would not fit in
// commandLine: it is not run at all then.
std::optional<std::int32_t> Caddywick::RunCommand(const char* commandTemplate, const char* first,
                                                  const char* second) {
  std::optional<std::string> line =
      BuildCommandLine(commandTemplate, first, second == nullptr ? "" : second);
  if (!line)
    return std::nullopt;
  std::memcpy(commandLine, line->data(), line->size());
  commandLine[line->size()] = '\0';
  return IDOS->SystemTagList(commandLine, emptyTags);
}

bool Caddywick::FileExists(const char* path) {
  platform::FileLock lock = IDOS->Lock(path, ACCESS_READ);
  if (lock == nullptr)
    return false;
  IDOS->UnLock(lock);
  return true;
}

OutputState Caddywick::ExamineOutput(const char* path) {
  OutputState state;
  platform::FileLock lock = IDOS->Lock(path, ACCESS_READ);
  if (lock == nullptr)
    return state;
  FileInfoBlock info;
  if (IDOS->Examine(lock, &info) && info.fib_DirEntryType < 0)
    state = info;
  IDOS->UnLock(lock);
  return state;
}

// Gives everything back in the reverse order of its making: the window
// before its gadgets, the gadgets before the visual information and the
// screen they were laid out on. The temporary file goes last, once nothing
// can use it any more (after the previous current directory is back).
void Caddywick::CleanUp() {
  if (mainWindow != nullptr)
    IIntuition->CloseWindow(mainWindow);
  if (IGadTools != nullptr) {
    if (gadgetList != nullptr)
      IGadTools->FreeGadgets(gadgetList);
    if (visualInfo != nullptr)
      IGadTools->FreeVisualInfo(visualInfo);
  }
  if (publicScreen != nullptr)
    IIntuition->UnlockPubScreen(nullptr, publicScreen);
  if (IAsl != nullptr) {
    if (inputRequester != nullptr)
      IAsl->FreeAslRequest(inputRequester);
    if (outputRequester != nullptr)
      IAsl->FreeAslRequest(outputRequester);
  }
  CloseLibrary(AslBase, IAsl);
  CloseLibrary(GadToolsBase, IGadTools);
  for (char** buffer : {&inputPath, &outputPath, &commandLine}) {
    if (*buffer != nullptr)
      IExec->FreeVec(*buffer);
    *buffer = nullptr;
  }
  CloseLibrary(IntuitionBase, IIntuition);
  if (IDOS != nullptr) {
    if (directoryChanged)
      IDOS->CurrentDir(previousDirectory);
    if (FileExists(CADDYWICK_TEMP_FILE))
      IDOS->DeleteFile(CADDYWICK_TEMP_FILE);
  }
  CloseLibrary(DOSBase, IDOS);
  CloseLibrary(GfxBase, IGraphics);
}

int Caddywick::Run() {
  if (!OpenLibrary(GRAPHICS_NAME, SYSTEM_LIBRARY_VERSION, GfxBase, IGraphics) ||
      !OpenLibrary(DOS_NAME, SYSTEM_LIBRARY_VERSION, DOSBase, IDOS) ||
      !OpenLibrary(INTUITION_NAME, SYSTEM_LIBRARY_VERSION, IntuitionBase, IIntuition)) {
    CleanUp();
    return CADDYWICK_NO_LIBRARY;
  }
  if (!BuildFixedData()) {
    ShowRequest(noMemoryRequest);
  } else {
    CopyText(outputPath, CADDYWICK_TEMP_FILE);
    if (!OpenLibrary(GADTOOLS_NAME, TOOLKIT_LIBRARY_VERSION, GadToolsBase, IGadTools)) {
      ShowRequest(noGadToolsRequest);
    } else if (!OpenLibrary(ASL_NAME, TOOLKIT_LIBRARY_VERSION, AslBase, IAsl)) {
      ShowRequest(noAslRequest);
    } else if (AllocateRequesters()) {
      EnterProgramDrawer();
      if (CreateGadgets() && OpenMainWindow())
        RunEventLoop();
    }
  }
  CleanUp();
  return CADDYWICK_OK;
}

}  // namespace

int RunCaddywick(ExecIFace* IExec, const WBStartup* startup) {
  Caddywick program(IExec, startup);
  return program.Run();
}
