/*
 * Wraps a COM-style control from libvexilstr.so in a Qt widget. The library is opened once per
 * process and its exports are found by name; the constructor then gets the control through the
 * class factory and holds one reference until the destructor. Getters read straight from the
 * control. Setters first take the status word left by qt_metacall(), then range-check or convert
 * the value, and pass the control's result to write(), which reports a refusal through refuse(). A
 * null control_ means that loading or creation failed, and the methods test it before using the
 * control or a String.
 */
#include "vexilstr/ui/designer/string_update_widget.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <dlfcn.h>

#include <QImage>
#include <QPainter>

#include "platform/com/error_info.h"
#include "platform/com/ole.h"
#include "vexilstr/ui/property_frame.h"
#include "vexilstr/vexilstr.h"

namespace vexil::str::ui {

using namespace vexil::com;

namespace {

// Where this code finds the library from its own file: installed (the
// Designer plugin in <lib>/qt6/plugins/designer) in <lib>/vexil, and in the
// build folder (<build>/plugins/designer) in <build>/lib.
std::vector<std::string> librariesBesideThisFile() {
    // dladdr() maps an address inside this module back to the file it was loaded from, so the
    // search doesn't depend on the working directory or on the program that loaded the plugin.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&librariesBesideThisFile), &info) == 0 || !info.dli_fname) return {};
    const std::string file = info.dli_fname;
    const auto slash = file.rfind('/');
    if (slash == std::string::npos) return {};
    const std::string folder = file.substr(0, slash);
    // From /usr/lib/qt6/plugins/designer the first path leads to /usr/lib/vexil, three folders up;
    // from /b/plugins/designer the second leads to /b/lib, two up.
    return {folder + "/../../../vexil/libvexilstr.so", folder + "/../../lib/libvexilstr.so"};
}

// The library's exports this widget uses, found once.
struct Library {
    Library() {
        std::vector<std::string> names;
        // An empty variable counts as unset. A named file that can't be opened doesn't end the
        // search; the names below are tried next.
        if (const char* named = std::getenv("VEXILSTR_LIBRARY"); named && *named) names.emplace_back(named);
        names.emplace_back("libvexilstr.so");
        for (std::string& beside : librariesBesideThisFile()) names.push_back(std::move(beside));
        // The first name that opens wins. RTLD_NOW makes a library with unresolved functions fail
        // here, so that the next name gets its turn, and RTLD_LOCAL keeps its symbols out of the
        // global scope, which is why the exports are fetched with dlsym().
        for (const auto& n : names)
            if ((handle = ::dlopen(n.c_str(), RTLD_NOW | RTLD_LOCAL))) break;
        if (!handle) return;
        getClassObject = reinterpret_cast<decltype(getClassObject)>(::dlsym(handle, "DllGetClassObject"));
        getErrorInfo = reinterpret_cast<decltype(getErrorInfo)>(::dlsym(handle, "GetErrorInfo"));
        allocString = reinterpret_cast<decltype(allocString)>(::dlsym(handle, "SysAllocStringLen"));
        freeString = reinterpret_cast<decltype(freeString)>(::dlsym(handle, "SysFreeString"));
        // The handle is the one flag for a usable library: callers test it, or the control made
        // through it, and then call these pointers without a test. One missing export therefore
        // has to clear it.
        if (!getClassObject || !getErrorInfo || !allocString || !freeString) handle = nullptr;
    }
    void* handle = nullptr;
    HRESULT (*getClassObject)(const CLSID&, const IID&, void**) = nullptr;
    HRESULT (*getErrorInfo)(ULONG, IErrorInfo**) = nullptr;
    BSTR (*allocString)(const OLECHAR*, UINT) = nullptr;
    void (*freeString)(BSTR) = nullptr;
};

Library& library() {
    static Library lib;  // stays loaded for the process's life
    return lib;
}

// A BSTR of the library.
class String {
public:
    // The length is passed along, so a text with an embedded null character is kept whole. The
    // library must be loaded before a String is made, since the constructor and the destructor
    // both call its exports.
    explicit String(const QString& s)
        : p_(library().allocString(reinterpret_cast<const OLECHAR*>(s.utf16()), static_cast<UINT>(s.size()))) {}
    String() = default;
    ~String() { library().freeString(p_); }
    String(const String&) = delete;
    String& operator=(const String&) = delete;
    BSTR get() const { return p_; }
    // For a getter's output. It doesn't free a string already held, so use it on an empty String
    // only.
    BSTR* put() { return &p_; }
    // A null BSTR stands for the empty string, and the length comes from the BSTR itself, not from
    // a terminator. The result is a copy that outlives this object.
    QString text() const {
        return p_ ? QString::fromUtf16(reinterpret_cast<const char16_t*>(p_), SysStringLen(p_)) : QString();
    }

private:
    BSTR p_ = nullptr;
};

}  // namespace

int PropertyWriteStatusWidget::qt_metacall(QMetaObject::Call call, int id, void** args) {
    // QWidget handles its own properties and returns the id less their count, so an inherited
    // property such as geometry comes back negative. Assigning on each call also clears a status
    // word that no setter took, whose pointer would be dead after its call.
    id = QWidget::qt_metacall(call, id, args);
    // A non-negative id is a property of the derived class, written next.
    writeStatus_ = call == QMetaObject::WriteProperty && id >= 0 ? static_cast<int*>(args[2]) : nullptr;
    return id;
}

StringUpdateWidget::StringUpdateWidget(QWidget* parent, bool designTime)
    : PropertyWriteStatusWidget(parent), designTime_(designTime) {
    setFixedSize(32, 32);
    setAccessibleName(QStringLiteral("Vexil String Update Control"));
    Library& lib = library();
    if (!lib.handle) {
        // dlerror() describes the latest failed dl call, so it is read here before another one can
        // replace it.
        lastError_ = tr("libvexilstr.so could not be loaded: %1").arg(QString::fromLocal8Bit(::dlerror()));
        return;
    }
    Ref<IClassFactory> factory;
    // The factory is needed just for this call and is released with the constructor's scope; the
    // reference that CreateInstance() returns is the widget's own.
    if (failed(lib.getClassObject(CLSID_VexilStringUpdateCtrl, IID_IClassFactory, factory.putVoid())) ||
        failed(factory->CreateInstance(nullptr, IID_IVexilStringUpdateCtrl, reinterpret_cast<void**>(&control_))))
        lastError_ = tr("The control could not be made.");
    // Qt shows the children of a window along with it, except those hidden explicitly. This call
    // makes that mark; the override below covers later direct requests.
    if (!designTime_) QWidget::setVisible(false);
}

StringUpdateWidget::~StringUpdateWidget() {
    if (control_) control_->Release();
}

void StringUpdateWidget::setVisible(bool visible) { QWidget::setVisible(designTime_ && visible); }

void StringUpdateWidget::paintEvent(QPaintEvent*) {
    if (!control_) return;
    // The control draws itself: its toolbox picture stretched over its box.
    QImage image(size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The pixel buffer goes in the place of Draw's device context. Its stride counts pixels, not
    // bytes: a 32-pixel row of 128 bytes gives 32.
    PixelBuffer target{reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
                       static_cast<std::int32_t>(image.bytesPerLine() / 4)};
    const RECTL bounds{0, 0, image.width(), image.height()};
    Ref<IViewObject> view;
    control_->QueryInterface(IID_IViewObject, view.putVoid());
    if (view &&
        succeeded(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, &target, &bounds, nullptr, nullptr, 0)))
        QPainter(this).drawImage(0, 0, image);
}

// Turns a failed result into text for lastError(). It must run right after the failing call,
// before another call can replace the error object that describes it.
bool StringUpdateWidget::check(HRESULT h) {
    if (succeeded(h)) return true;
    // The fallback when the control gives no description. The unsigned cast prints a negative
    // result as its eight hex digits, such as 0x80004005.
    lastError_ = tr("Error 0x%1").arg(static_cast<quint32>(h), 8, 16, QLatin1Char('0'));
    IErrorInfo* info = nullptr;
    // GetErrorInfo() answers S_FALSE when there is no error object, which succeeded() would
    // accept, so S_OK is compared exactly. The caller owns the object returned and releases it.
    if (library().getErrorInfo(0, &info) == S_OK && info) {
        String d;
        info->GetDescription(d.put());
        if (!d.text().isEmpty()) lastError_ = d.text();
        info->Release();
    }
    return false;
}

// Without a control this returns false and leaves lastError_ alone, so the reason from the
// constructor can still be read.
bool StringUpdateWidget::Initialize() { return control_ && check(control_->Initialize()); }

bool StringUpdateWidget::UpdateString(const QString& label, const QString& text, int color, int flash) {
    if (!control_) return false;
    String l(label), t(text);
    return check(
        control_->UpdateString(l.get(), t.get(), static_cast<std::int16_t>(color), static_cast<std::int16_t>(flash)));
}

bool StringUpdateWidget::showProperties() {
    return control_ && check(showPropertyFrame(window(), QStringLiteral("Vexil String Update Control"), control_,
                                               library().getClassObject));
}

// The put has already run when this is entered, since its result is an argument; what remains is
// to report a failure.
void StringUpdateWidget::write(const char* property, HRESULT put, int* status) {
    if (!check(put)) refuse(property, lastError_, status);
}

void StringUpdateWidget::refuse(const char* property, const QString& text, int* status) {
    lastError_ = text;
    // The status is null when a setter was called directly; the caller then learns of the refusal
    // from the signal or lastError().
    if (status) *status = 0;
    // Emitted last, so a slot that calls lastError() already finds this text.
    emit refused(QString::fromLatin1(property), text);
}

// A value outside the 16 bits of a short is refused as the control refuses
// a value it does not take: the old value stays.
#define VEXIL_SHORT_PROPERTY(Name)                                                                   \
    int StringUpdateWidget::Name() const {                                                           \
        std::int16_t v = 0;                                                                          \
        if (control_) control_->get_##Name(&v);                                                      \
        return v;                                                                                    \
    }                                                                                                \
    void StringUpdateWidget::set##Name(int v) {                                                      \
        int* status = takePropertyWrite();                                                           \
        if (!control_) return;                                                                       \
        if (v < -32768 || v > 32767) return refuse(#Name, tr("%1 is out of range.").arg(v), status); \
        write(#Name, control_->put_##Name(static_cast<std::int16_t>(v)), status);                    \
    }
// The generated setters take the status word before anything can return, or a later direct call
// would find a stale pointer. The range test precedes the narrowing cast, which would turn 40000
// into -25536 and hand the control a different value. Getters return 0 without a control.
VEXIL_SHORT_PROPERTY(ConnectMode)
VEXIL_SHORT_PROPERTY(SerialDataBits)
VEXIL_SHORT_PROPERTY(SignAddress)
#undef VEXIL_SHORT_PROPERTY

#define VEXIL_STRING_PROPERTY(Name)                          \
    QString StringUpdateWidget::Name() const {               \
        String s;                                            \
        if (control_) control_->get_##Name(s.put());         \
        return s.text();                                     \
    }                                                        \
    void StringUpdateWidget::set##Name(const QString& v) {   \
        int* status = takePropertyWrite();                   \
        if (!control_) return;                               \
        String s(v);                                         \
        write(#Name, control_->put_##Name(s.get()), status); \
    }
VEXIL_STRING_PROPERTY(NetworkAddress)
VEXIL_STRING_PROPERTY(SerialComPort)
VEXIL_STRING_PROPERTY(SerialParity)
#undef VEXIL_STRING_PROPERTY

// The port is a number from 0 to 65535 here, every value of the control's
// 16-bit property read without a sign.
int StringUpdateWidget::NetworkPort() const {
    std::int16_t v = 0;
    if (control_) control_->get_NetworkPort(&v);
    // The unsigned cast undoes the setter's wrap: a stored -25536 reads as 40000.
    return static_cast<std::uint16_t>(v);
}
void StringUpdateWidget::setNetworkPort(int v) {
    int* status = takePropertyWrite();
    if (!control_) return;
    // Tested before the casts, which would turn 70000 into port 4464.
    if (v < 0 || v > 65535) return refuse("NetworkPort", tr("NetworkPort must be a number from 0 to 65535."), status);
    // The upper half of the range is stored as negative numbers with the same 16 bits: 40000 goes
    // in as -25536.
    write("NetworkPort", control_->put_NetworkPort(static_cast<std::int16_t>(static_cast<std::uint16_t>(v))), status);
}

int StringUpdateWidget::SerialBaudRate() const {
    std::int32_t v = 0;
    if (control_) control_->get_SerialBaudRate(&v);
    return v;
}
void StringUpdateWidget::setSerialBaudRate(int v) {
    int* status = takePropertyWrite();
    // The control's property has 32 bits like the int, so no range test is needed and the control
    // alone decides.
    if (control_) write("SerialBaudRate", control_->put_SerialBaudRate(v), status);
}

double StringUpdateWidget::SerialStopBits() const {
    float v = 0;
    if (control_) control_->get_SerialStopBits(&v);
    return v;
}
void StringUpdateWidget::setSerialStopBits(double v) {
    int* status = takePropertyWrite();
    // Values such as 1, 1.5 and 2 are exact in a float and read back unchanged; other fractions
    // may come back rounded.
    if (control_) write("SerialStopBits", control_->put_SerialStopBits(static_cast<float>(v)), status);
}

}  // namespace vexil::str::ui
