// The control's object shell through the real library: its interfaces,
// error information, notifications, persistence, extent, drawing and type
// information.
#include <atomic>
#include <cstddef>
#include <vector>

#include <dlfcn.h>

#include "library_fixture.h"
#include "platform/com/stream.h"
#include "platform/profile.h"
#include "tests/support/files.h"
#include "tests/support/scoped_env.h"

namespace vexil::str::test {
namespace {

// COM's identity rule: asking for IUnknown through whichever interface pointer must give one and
// the same address, since hosts compare those addresses to tell whether two pointers mean one
// object.
TEST(Object, AnswersEveryInterfaceOfItsTableWithOneIdentity) {
    Ref<IVexilStringUpdateCtrl> c = newControl();
    ASSERT_TRUE(c);
    const IID* table[] = {&IID_IVexilStringUpdateCtrl,
                          &IID_IDispatch,
                          &IID_IViewObjectEx,
                          &IID_IViewObject2,
                          &IID_IViewObject,
                          &IID_IOleInPlaceObjectWindowless,
                          &IID_IOleInPlaceObject,
                          &IID_IOleWindow,
                          &IID_IOleInPlaceActiveObject,
                          &IID_IOleControl,
                          &IID_IOleObject,
                          &IID_IPersistStreamInit,
                          &IID_IPersist,
                          &IID_ISupportErrorInfo,
                          &IID_IConnectionPointContainer,
                          &IID_ISpecifyPropertyPages,
                          &IID_IQuickActivate,
                          &IID_IPersistStorage,
                          &IID_IDataObject,
                          &IID_IProvideClassInfo,
                          &IID_IProvideClassInfo2,
                          &IID_IUnknown};
    Ref<IUnknown> identity = c.query<IUnknown>();
    for (const IID* iid : table) {
        Ref<IUnknown> p;
        // The pointer received belongs to the interface asked for, yet can be held as an IUnknown,
        // because each of these interfaces begins with IUnknown's three slots.
        ASSERT_EQ(c->QueryInterface(*iid, p.putVoid()), S_OK) << guidToString(*iid);
        EXPECT_EQ(p.query<IUnknown>().get(), identity.get()) << guidToString(*iid);
    }
    Ref<IUnknown> none;
    EXPECT_EQ(c->QueryInterface(IID_IPersistPropertyBag, none.putVoid()), E_NOINTERFACE);
    EXPECT_FALSE(none);
    Ref<ISupportErrorInfo> sei = c.query<ISupportErrorInfo>();
    // The control vouches for error information on its own interface and answers S_FALSE for
    // IDispatch, although QueryInterface grants both.
    EXPECT_EQ(sei->InterfaceSupportsErrorInfo(IID_IVexilStringUpdateCtrl), S_OK);
    EXPECT_EQ(sei->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
}

/// A method of an object's first interface table called as a C host calls
/// it: GUIDs by pointer, which may be NULL.
template <class... Args>
HRESULT callAsC(void* object, std::size_t slot, Args... args) {
    using Method = HRESULT (*)(void*, Args...);
    // The first word of the object points to its table. The object itself goes as the first
    // argument, where a C++ member call passes `this`.
    void** table = *static_cast<void***>(object);
    return reinterpret_cast<Method>(table[slot])(object, args...);
}

// A C++ reference cannot be null in a valid program, so these calls go through signatures that
// take pointers, as a C host's header declares them. Every refusal with a place for the result
// must also set that place to null.
TEST(Object, NullPointersFromACHostAreRefusedNotRead) {
    using GetClassObject = HRESULT (*)(const CLSID*, const IID*, void**);
    const auto get = reinterpret_cast<GetClassObject>(::dlsym(library().handle, "DllGetClassObject"));
    ASSERT_TRUE(get);
    // p starts as its own address, which is not null, so a null afterwards shows that the call
    // cleared it. It is set again before each later refusal whose result is checked.
    void* p = &p;
    EXPECT_EQ(get(nullptr, nullptr, &p), E_POINTER);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(get(nullptr, &IID_IClassFactory, &p), E_POINTER);
    EXPECT_EQ(get(&CLSID_VexilStringUpdateCtrl, nullptr, &p), E_POINTER);
    // Here the place for the result is itself missing, so the return code is all there is to
    // check.
    EXPECT_EQ(get(&CLSID_VexilStringUpdateCtrl, &IID_IClassFactory, nullptr), E_POINTER);

    // QueryInterface (slot 0) and CreateInstance (slot 3) of every class's
    // factory, and QueryInterface of what it makes.
    for (const CLSID* clsid : {&CLSID_VexilStringUpdateCtrl, &CLSID_BdxSignCommunicationProp,
                               &CLSID_VexilStringUpdateCtrlProps, &CLSID_CVexilStringUpdateCtrlAbout}) {
        void* factory = nullptr;
        ASSERT_EQ(get(clsid, &IID_IClassFactory, &factory), S_OK);
        p = &p;
        EXPECT_EQ(callAsC(factory, 0, static_cast<const IID*>(nullptr), &p), E_POINTER);
        EXPECT_EQ(p, nullptr);
        p = &p;
        // The casts give the template real pointer types to deduce; a bare nullptr would make the
        // parameter a nullptr_t and change the signature called.
        EXPECT_EQ(callAsC(factory, 3, static_cast<void*>(nullptr), static_cast<const IID*>(nullptr), &p), E_POINTER);
        EXPECT_EQ(p, nullptr);
        void* object = nullptr;
        // After its refusals the same factory must still make an object, which then has its own
        // QueryInterface tried.
        ASSERT_EQ(callAsC(factory, 3, static_cast<void*>(nullptr), &IID_IUnknown, &object), S_OK);
        p = &p;
        EXPECT_EQ(callAsC(object, 0, static_cast<const IID*>(nullptr), &p), E_POINTER);
        EXPECT_EQ(p, nullptr);
        // A control or page left alive would keep the module's count above zero and upset the
        // unload checks of the next test.
        static_cast<IUnknown*>(object)->Release();
    }
}

// DllCanUnloadNow answers S_OK when no object lives and no lock is held, otherwise S_FALSE. Each
// step raises one of the two and takes it back, so a count that fails to return to zero shows at
// once.
TEST(Object, TheModuleCountsLiveObjectsAndLocks) {
    Ref<IClassFactory> factory;
    ASSERT_EQ(library().getClassObject(CLSID_VexilStringUpdateCtrl, IID_IClassFactory, factory.putVoid()), S_OK);
    // The factory is alive here and the answer is still S_OK: holding a factory does not keep the
    // library loaded, for which a host has LockServer.
    EXPECT_EQ(library().canUnloadNow(), S_OK);
    {
        // The block's end releases the control, which must bring the count back to zero.
        Ref<IVexilStringUpdateCtrl> c = newControl();
        EXPECT_EQ(library().canUnloadNow(), S_FALSE);
    }
    EXPECT_EQ(library().canUnloadNow(), S_OK);
    factory->LockServer(1);
    EXPECT_EQ(library().canUnloadNow(), S_FALSE);
    factory->LockServer(0);
    EXPECT_EQ(library().canUnloadNow(), S_OK);
    Ref<IUnknown> dummy;
    // Any non-null outer object will do, so the factory serves as one. IUnknown is the interface
    // an aggregating caller has to ask for, so the refusal can be put down to aggregation alone.
    EXPECT_EQ(factory->CreateInstance(factory.get(), IID_IUnknown, dummy.putVoid()), CLASS_E_NOAGGREGATION);

    // The pages count as objects too, and a page's factory locks like the control's.
    for (const CLSID* clsid :
         {&CLSID_BdxSignCommunicationProp, &CLSID_VexilStringUpdateCtrlProps, &CLSID_CVexilStringUpdateCtrlAbout}) {
        Ref<IClassFactory> pages;
        ASSERT_EQ(library().getClassObject(*clsid, IID_IClassFactory, pages.putVoid()), S_OK);
        Ref<IPropertyPage> page;
        ASSERT_EQ(pages->CreateInstance(nullptr, IID_IPropertyPage, page.putVoid()), S_OK);
        EXPECT_EQ(library().canUnloadNow(), S_FALSE);
        // The page has to go before the lock is tried, or S_FALSE would not tell which of the two
        // holds the module.
        page.reset();
        EXPECT_EQ(library().canUnloadNow(), S_OK);
        pages->LockServer(1);
        EXPECT_EQ(library().canUnloadNow(), S_FALSE);
        // Balances the lock, as the next round and the tests after it start from a count of zero.
        pages->LockServer(0);
    }
    Ref<IClassFactory> none;
    // A valid GUID that names an interface and not a class: the refusal differs from the E_POINTER
    // of a null one.
    EXPECT_EQ(library().getClassObject(IID_IVexilStringUpdateCtrl, IID_IClassFactory, none.putVoid()),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_FALSE(none);
}

// Walks through the kinds of failure, reading the error text after each: a refused value, a null
// string, a missing address, no connection, a bad argument. At the end, the properties must still
// hold what they held before the refusals.
TEST(Object, FailuresSetTheThreadsErrorInformation) {
    Ref<IVexilStringUpdateCtrl> c = newControl();
    LibString bad(u"COM17");
    ASSERT_EQ(c->put_SerialComPort(bad.get()), E_INVALIDARG);
    IErrorInfo* info = nullptr;
    // Reading the error information also takes it from the thread, so each failure below is
    // followed by its own read.
    ASSERT_EQ(library().getErrorInfo(0, &info), S_OK);
    BSTR d = nullptr, s = nullptr;
    GUID g{};
    info->GetDescription(&d);
    info->GetSource(&s);
    info->GetGUID(&g);
    EXPECT_EQ(std::u16string(d), u"Error: Invalid SerialComPort setting.");
    EXPECT_EQ(std::u16string(s), u"Vexilstr.VexilStringUpdateCtrl.1");
    EXPECT_EQ(g, IID_IVexilStringUpdateCtrl);
    library().freeString(d);
    library().freeString(s);
    info->Release();

    // A null string is another failure than a bad one: E_UNEXPECTED with a text naming the method,
    // where COM17 gave E_INVALIDARG and a text naming the setting.
    EXPECT_EQ(c->put_SerialParity(nullptr), E_UNEXPECTED);
    EXPECT_EQ(lastError(), u"Error: Unhandled exception caught in put_SerialParity.");
    // TCP/IP mode is accepted without an address; the lack of one comes out in Initialize.
    ASSERT_EQ(c->put_ConnectMode(1), S_OK);
    EXPECT_EQ(c->Initialize(), E_UNEXPECTED);
    EXPECT_EQ(lastError(), u"Error: Unhandled exception caught in Initialize.");
    // The arguments are good, so what fails is the connection that Initialize did not make.
    EXPECT_EQ(update(*c, u"A", u"x"), E_FAIL);
    EXPECT_EQ(lastError(), u"Error: Could not communicate with sign.");
    // Colour 4 is out of range. There is still no connection, but the argument error is the one
    // reported, so it takes precedence.
    EXPECT_EQ(update(*c, u"A", u"x", 4), E_INVALIDARG);
    EXPECT_EQ(lastError(), u"Error: Invalid argument in method UpdateString.");

    BSTR port = nullptr;
    ASSERT_EQ(c->get_SerialComPort(&port), S_OK);
    EXPECT_EQ(std::u16string(port), u"COM1");
    library().freeString(port);
    // Starts at a value that is not null, so the null read back must have been written by the
    // getter: an address that was not set is null, not an empty string.
    BSTR address = reinterpret_cast<BSTR>(1);
    ASSERT_EQ(c->get_NetworkAddress(&address), S_OK);
    EXPECT_EQ(address, nullptr);
    VARIANT_BOOL enabled = 0;
    ASSERT_EQ(c->get_Enabled(&enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_TRUE);
}

// A property-notify sink that counts its calls and may refuse edits.
class Sink final : public IPropertyNotifySink {
public:
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IPropertyNotifySink) {
            *out = static_cast<IPropertyNotifySink*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The test owns the sink on its stack. The count starts at 1 for that and is there to be
    // compared; reaching zero would delete nothing.
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT OnChanged(DISPID id) override {
        changed.push_back(id);
        return S_OK;
    }
    // S_FALSE forbids the change, S_OK lets it go on. The request is noted in both cases.
    HRESULT OnRequestEdit(DISPID id) override {
        requests.push_back(id);
        return refuse ? S_FALSE : S_OK;
    }
    std::atomic<ULONG> refs{1};
    std::vector<DISPID> changed, requests;
    bool refuse = false;
};

// Two kinds of property show here. The custom ones announce a change after it is made, without
// asking first and without making the control dirty. Enabled asks the sink beforehand, announces
// afterwards and makes the control dirty.
TEST(Object, PropertyNotifySinksHearOfSuccessfulPutsOnly) {
    Ref<IVexilStringUpdateCtrl> c = newControl();
    Ref<IConnectionPointContainer> cpc = c.query<IConnectionPointContainer>();
    Ref<IConnectionPoint> cp;
    ASSERT_EQ(cpc->FindConnectionPoint(IID_IPropertyNotifySink, cp.put()), S_OK);
    Ref<IConnectionPoint> events;
    // The events interface has no connection point, even though the class information names it as
    // the default source.
    EXPECT_EQ(cpc->FindConnectionPoint(DIID__IVexilStringUpdateCtrlEvents, events.put()), CONNECT_E_NOCONNECTION);
    Sink sink;
    DWORD cookie = 0;
    ASSERT_EQ(cp->Advise(&sink, &cookie), S_OK);

    EXPECT_EQ(c->put_SignAddress(5), S_OK);
    EXPECT_EQ(c->put_SignAddress(300), E_INVALIDARG);
    EXPECT_EQ(c->put_SerialBaudRate(115200), S_OK);
    // DISPIDs 11 and 7 stand for SignAddress and SerialBaudRate. The refused 300 between them
    // leaves no entry.
    EXPECT_EQ(sink.changed, (std::vector<DISPID>{11, 7}));
    EXPECT_TRUE(sink.requests.empty());
    Ref<IPersistStreamInit> persist = c.query<IPersistStreamInit>();
    EXPECT_EQ(persist->IsDirty(), S_FALSE);  // custom properties leave the control clean

    sink.refuse = true;
    // S_FALSE is a success code, so a host that tests for failure alone does not learn of the
    // veto. The value and the clean state both stay as they were.
    EXPECT_EQ(c->put_Enabled(VARIANT_FALSE), S_FALSE);
    VARIANT_BOOL enabled = 0;
    c->get_Enabled(&enabled);
    EXPECT_EQ(enabled, VARIANT_TRUE);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    sink.refuse = false;
    EXPECT_EQ(c->put_Enabled(VARIANT_FALSE), S_OK);
    // Two requests, one for the refused put and one for the accepted put, but a single change
    // announced.
    EXPECT_EQ(sink.requests, (std::vector<DISPID>{-514, -514}));
    EXPECT_EQ(sink.changed.back(), -514);
    EXPECT_EQ(persist->IsDirty(), S_OK);

    // The sink is destroyed before the control, which was declared first, so it must be
    // disconnected here. The count back at 1 shows that the connection point gave up its
    // reference.
    ASSERT_EQ(cp->Unadvise(cookie), S_OK);
    EXPECT_EQ(sink.refs, 1u);
}

// The way a script host works: look the name up, here in lower case, then put and get through
// Invoke with values of other types than the property's own.
TEST(Object, DispatchByNamesConvertsArgumentsAndReportsThroughTheException) {
    Ref<IVexilStringUpdateCtrl> c = newControl();
    std::u16string name = u"signaddress";
    LPOLESTR names[] = {name.data()};
    DISPID id = 0;
    ASSERT_EQ(c->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 11);
    VARIANT v{};
    v.vt = VT_BSTR;
    v.bstrVal = library().allocString(u"255");
    // A property put passes its new value as an argument named DISPID_PROPERTYPUT, hence one
    // argument and one named argument in DISPPARAMS.
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS p{&v, &putId, 1, 1};
    // The text "255" is converted to the property's 16-bit integer; 255 is also the highest
    // address accepted, one below the 256 refused further down.
    EXPECT_EQ(c->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &p, nullptr, nullptr, nullptr), S_OK);
    // The argument stays the caller's. It must be freed before lVal is set, because the two share
    // storage in the VARIANT and the pointer would be overwritten.
    library().freeString(v.bstrVal);
    v.vt = VT_I4;
    v.lVal = 256;
    EXCEPINFO e{};
    // Invoke reports a refusal by the member as DISP_E_EXCEPTION; the member's own code and text
    // travel in the EXCEPINFO, whose strings the caller frees.
    EXPECT_EQ(c->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &p, nullptr, &e, nullptr), DISP_E_EXCEPTION);
    EXPECT_EQ(e.scode, E_INVALIDARG);
    EXPECT_EQ(std::u16string(e.bstrDescription), u"Error: Invalid SignAddress setting.");
    library().freeString(e.bstrDescription);
    library().freeString(e.bstrSource);
    VARIANT result{};
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ASSERT_EQ(c->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    // The getter's own type comes back, neither the text nor the 32-bit integer put in, and 255
    // shows that the refused 256 changed nothing.
    EXPECT_EQ(result.vt, VT_I2);
    EXPECT_EQ(result.iVal, 255);
}

// A null string is "no value", kept apart from the empty text the same way
// whether it comes through the vtable or through Invoke (a script host's
// VT_BSTR with a null pointer).
TEST(Object, ANullStringMeansTheSameThroughInvokeAsThroughTheVtable) {
    struct Case {
        const char16_t* name;
        // The setter itself for the vtable pass; the Invoke pass finds the same member by its
        // name.
        HRESULT (IVexilStringUpdateCtrl::*put)(BSTR);
        HRESULT expected;         // of the put
        const char16_t* text;     // the error text of a refused put
        // Shows what the put left behind: with the address kept, Initialize succeeds; with the
        // address replaced by null, it fails.
        HRESULT initializeInTcp;  // Initialize in TCP/IP mode afterwards
    };
    const Case cases[] = {
        {u"SerialComPort", &IVexilStringUpdateCtrl::put_SerialComPort, E_UNEXPECTED,
         u"Error: Unhandled exception caught in put_SerialComPort.", S_OK},
        {u"SerialParity", &IVexilStringUpdateCtrl::put_SerialParity, E_UNEXPECTED,
         u"Error: Unhandled exception caught in put_SerialParity.", S_OK},
        {u"NetworkAddress", &IVexilStringUpdateCtrl::put_NetworkAddress, S_OK, nullptr, E_UNEXPECTED},
    };
    for (const Case& c : cases) {
        // Each pass takes a new control, so the second route cannot profit from what the first one
        // left.
        for (const bool throughInvoke : {false, true}) {
            SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)) +
                         (throughInvoke ? " through Invoke" : " through the vtable"));
            Ref<IVexilStringUpdateCtrl> control = newControl();
            LibString address(u"127.0.0.1");
            ASSERT_EQ(control->put_NetworkAddress(address.get()), S_OK);  // a value for null to replace
            std::u16string name = c.name;
            LPOLESTR names[] = {name.data()};
            DISPID id = 0;
            ASSERT_EQ(control->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), S_OK);

            std::u16string error;
            if (throughInvoke) {
                VARIANT v{};
                v.vt = VT_BSTR;
                v.bstrVal = nullptr;
                DISPID putId = DISPID_PROPERTYPUT;
                DISPPARAMS p{&v, &putId, 1, 1};
                EXCEPINFO e{};
                // The expected code is the same on both routes but arrives differently: a failure
                // is wrapped in the exception, while S_OK is returned as it is.
                const HRESULT h = control->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &p, nullptr, &e, nullptr);
                if (failed(c.expected)) {
                    EXPECT_EQ(h, DISP_E_EXCEPTION);
                    EXPECT_EQ(e.scode, c.expected);
                    if (e.bstrDescription) error.assign(e.bstrDescription, SysStringLen(e.bstrDescription));
                } else {
                    EXPECT_EQ(h, c.expected);
                }
                library().freeString(e.bstrDescription);
                library().freeString(e.bstrSource);
            } else {
                // Calls through the vtable, with no VARIANT in between, so the null reaches the
                // setter directly.
                EXPECT_EQ(((*control).*c.put)(nullptr), c.expected);
                if (failed(c.expected)) error = lastError();
            }
            if (c.text) {
                EXPECT_EQ(error, c.text);
            }

            // What reads back through Invoke: the old value after a refusal, null after a null address.
            VARIANT result{};
            DISPPARAMS none{nullptr, nullptr, 0, 0};
            ASSERT_EQ(control->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
            EXPECT_EQ(result.vt, VT_BSTR);
            // Both sides are true or both false: a null that was accepted reads back as null, a
            // refused one leaves a string such as COM1.
            EXPECT_EQ(result.bstrVal == nullptr, c.expected == S_OK);
            library().freeString(result.bstrVal);

            ASSERT_EQ(control->put_ConnectMode(1), S_OK);
            EXPECT_EQ(control->Initialize(), c.initializeInTcp);
            if (failed(c.initializeInTcp)) {
                EXPECT_EQ(lastError(), u"Error: Unhandled exception caught in Initialize.");
            }
        }
    }
}

// Saves a control with changed settings, loads it into new controls by both routes and compares.
// The dirty state is followed along the way, as a host uses it to decide whether to save.
TEST(Object, PersistenceRoundTripsThroughAStreamAndAStorage) {
    Ref<IVexilStringUpdateCtrl> a = newControl();
    LibString address(u"sign.example"), port(u"COM5"), parity(u"Even");
    ASSERT_EQ(a->put_ConnectMode(1), S_OK);
    ASSERT_EQ(a->put_NetworkAddress(address.get()), S_OK);
    // The port is a signed 16-bit property, and -1 has the bits of port 65535; the sign must
    // survive the round trip.
    ASSERT_EQ(a->put_NetworkPort(-1), S_OK);
    ASSERT_EQ(a->put_SerialComPort(port.get()), S_OK);
    ASSERT_EQ(a->put_SerialParity(parity.get()), S_OK);
    ASSERT_EQ(a->put_SerialStopBits(2.0f), S_OK);
    ASSERT_EQ(a->put_Enabled(VARIANT_FALSE), S_OK);

    Ref<IStream> stream = Ref<IStream>::adopt(newMemoryStream());
    Ref<IPersistStreamInit> ps = a.query<IPersistStreamInit>();
    EXPECT_EQ(ps->IsDirty(), S_OK);
    // The second argument asks for the dirty state to be cleared, which the next check confirms.
    ASSERT_EQ(ps->Save(stream.get(), 1), S_OK);
    EXPECT_EQ(ps->IsDirty(), S_FALSE);
    std::uint64_t max = 0;
    ps->GetSizeMax(&max);
    // The size announced is exactly the number of bytes saved, not just an upper bound.
    EXPECT_EQ(max, memoryStreamBytes(stream.get())->size());

    // Where the variables are initialised, they start at values other than those expected, so a
    // getter that writes nothing does not pass.
    auto check = [](IVexilStringUpdateCtrl& b) {
        short s = 0;
        b.get_ConnectMode(&s);
        EXPECT_EQ(s, 1);
        b.get_NetworkPort(&s);
        EXPECT_EQ(s, -1);
        BSTR t = nullptr;
        b.get_NetworkAddress(&t);
        EXPECT_EQ(std::u16string(t), u"sign.example");
        library().freeString(t);
        b.get_SerialParity(&t);
        EXPECT_EQ(std::u16string(t), u"Even");
        library().freeString(t);
        float f = 0;
        b.get_SerialStopBits(&f);
        EXPECT_EQ(f, 2.0f);
        VARIANT_BOOL e = -1;
        b.get_Enabled(&e);
        EXPECT_EQ(e, VARIANT_FALSE);
    };
    Ref<IVexilStringUpdateCtrl> b = newControl();
    // Saving left the position at the end, and Load reads from where the stream stands.
    stream->Seek(0, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(b.query<IPersistStreamInit>()->Load(stream.get()), S_OK);
    check(*b);
    EXPECT_EQ(b.query<IPersistStreamInit>()->IsDirty(), S_FALSE);

    Ref<IStorage> storage = Ref<IStorage>::adopt(newMemoryStorage());
    // The control is clean by now, and Save must write it all the same.
    ASSERT_EQ(a.query<IPersistStorage>()->Save(storage.get(), 1), S_OK);
    Ref<IStream> contents;
    // The storage route puts the settings in a stream with this name; Load looks for it and gives
    // STG_E_FILENOTFOUND when the storage lacks it, as with the empty one below.
    ASSERT_EQ(storage->OpenStream(u"Contents", nullptr, STGM_READ, 0, contents.put()), S_OK);
    Ref<IVexilStringUpdateCtrl> d = newControl();
    ASSERT_EQ(d.query<IPersistStorage>()->Load(storage.get()), S_OK);
    check(*d);
    Ref<IStorage> empty = Ref<IStorage>::adopt(newMemoryStorage());
    EXPECT_EQ(d.query<IPersistStorage>()->Load(empty.get()), STG_E_FILENOTFOUND);
}

// Loading goes through the same validation as the setters, so a stream cannot bring in a value
// that a put would refuse.
TEST(Object, AStreamHoldingARefusedValueFailsWithTheSettersText) {
    Ref<IVexilStringUpdateCtrl> a = newControl();
    ASSERT_EQ(a->put_SerialDataBits(7), S_OK);
    Ref<IStream> stream = Ref<IStream>::adopt(newMemoryStream());
    ASSERT_EQ(a.query<IPersistStreamInit>()->Save(stream.get(), 1), S_OK);
    std::string bytes = *memoryStreamBytes(stream.get());
    // SerialDataBits is the value before the last: VT_I2 7 becomes VT_I2 9.
    const std::size_t at = bytes.size() - 6 - 2;
    // The last value takes 6 bytes and the short before it 2, so this is the short's low byte. The
    // check stops the test if the layout has moved, rather than letting it change some other byte.
    ASSERT_EQ(bytes[at], 7);
    bytes[at] = 9;
    Ref<IStream> bad = Ref<IStream>::adopt(newMemoryStream(bytes));
    Ref<IVexilStringUpdateCtrl> b = newControl();
    EXPECT_EQ(b.query<IPersistStreamInit>()->Load(bad.get()), E_INVALIDARG);
    EXPECT_EQ(lastError(), u"Error: Invalid SerialDataBits setting.");
    short bits = 0;
    b->get_SerialDataBits(&bits);
    // The refused 9 did not get in: the property still has the 8 of a new control.
    EXPECT_EQ(bits, 8);
    // Five bytes end too early for a full set of values. That is a read fault, kept apart from a
    // complete stream with a bad value.
    Ref<IStream> cut = Ref<IStream>::adopt(newMemoryStream(bytes.substr(0, 5)));
    EXPECT_EQ(b.query<IPersistStreamInit>()->Load(cut.get()), STG_E_READFAULT);
}

TEST(Object, TheExtentIsFixedAndTheToolboxPictureIsDrawnOverTheBounds) {
    Ref<IVexilStringUpdateCtrl> c = newControl();
    Ref<IOleObject> ole = c.query<IOleObject>();
    SIZEL size{};
    ASSERT_EQ(ole->GetExtent(DVASPECT_CONTENT, &size), S_OK);
    // 32 pixels x 2540 hundredths of a millimetre / 96 = 846.67, rounded to 847.
    EXPECT_EQ(size.cx, 847);  // 32 pixels at 96 dots an inch, in HIMETRIC
    EXPECT_EQ(size.cy, 847);
    SIZEL bigger{2000, 1000};
    // Both ways of asking for another size are refused, and the extent read afterwards is
    // unchanged.
    EXPECT_EQ(ole->SetExtent(DVASPECT_CONTENT, &bigger), E_FAIL);
    ole->GetExtent(DVASPECT_CONTENT, &size);
    EXPECT_EQ(size.cx, 847);
    EXPECT_EQ(c.query<IQuickActivate>()->SetContentExtent(&bigger), E_FAIL);
    DWORD misc = 0;
    ole->GetMiscStatus(DVASPECT_CONTENT, &misc);
    EXPECT_EQ(misc, 132497u);

    std::vector<std::uint32_t> pixels(40 * 40, 0);
    PixelBuffer target{pixels.data(), 40, 40, 40};
    const RECTL bounds{4, 4, 36, 36};  // 32 x 32: each picture dot is 2 x 2
    // The pixel buffer goes in the place of the device context to draw on; -1 asks for the whole
    // object.
    ASSERT_EQ(c.query<IViewObject>()->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, &target, &bounds, nullptr,
                                           nullptr, 0),
              S_OK);
    EXPECT_EQ(pixels[0], 0u);                     // outside the bounds: untouched
    // Pixel (x, y) is at y * 40 + x. The bounds start at (4, 4), so this is the first pixel inside
    // them.
    EXPECT_EQ(pixels[4 * 40 + 4], 0xFFC0C0C0u);   // top-left dot: background
    EXPECT_EQ(pixels[6 * 40 + 4], 0xFF606060u);   // second row: frame
    // Row (10 - 4) / 2 = 3 and column (8 - 4) / 2 = 2 of the picture.
    EXPECT_EQ(pixels[10 * 40 + 8], 0xFFFFB000u);  // an amber dot (row 3, column 2 of the picture)
    // The right and bottom edges are exclusive: 35 is the last row and column drawn, and 36 stays
    // untouched.
    EXPECT_EQ(pixels[36 * 40 + 36], 0u);
}

TEST(Object, TypeInformationClassInfoAndPages) {
    Ref<IVexilStringUpdateCtrl> c = newControl();
    UINT count = 0;
    ASSERT_EQ(c->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    Ref<ITypeInfo> ti;
    ASSERT_EQ(c->GetTypeInfo(0, 0, ti.put()), S_OK);
    TYPEATTR* attr = nullptr;
    ti->GetTypeAttr(&attr);
    EXPECT_EQ(attr->guid, IID_IVexilStringUpdateCtrl);
    EXPECT_EQ(attr->cFuncs, 22);
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
    ti->ReleaseTypeAttr(attr);
    FUNCDESC* f = nullptr;
    // Index 3 follows the put and get of Enabled and Initialize. Its slot is 7 + 3 = 10, which
    // gives the table offset checked below.
    ASSERT_EQ(ti->GetFuncDesc(3, &f), S_OK);  // UpdateString
    EXPECT_EQ(f->memid, 2);
    EXPECT_EQ(f->oVft, 10 * static_cast<int>(sizeof(void*)));
    // Label, text, colour and flash, with no retval among them. Entry 2 is the colour, a 16-bit
    // integer after the two strings.
    EXPECT_EQ(f->cParams, 4);
    EXPECT_EQ(f->lprgelemdescParam[2].tdesc.vt, VT_I2);
    ti->ReleaseFuncDesc(f);
    BSTR doc = nullptr;
    // 7 is a DISPID here, not an index, so the description is that of the property as a whole.
    ti->GetDocumentation(7, nullptr, &doc, nullptr, nullptr);
    EXPECT_EQ(std::u16string(doc), u"property SerialBaudRate");
    library().freeString(doc);

    Ref<IProvideClassInfo2> pci = c.query<IProvideClassInfo2>();
    GUID source{};
    ASSERT_EQ(pci->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
    EXPECT_EQ(source, DIID__IVexilStringUpdateCtrlEvents);
    Ref<ITypeInfo> cls;
    ASSERT_EQ(pci->GetClassInfo(cls.put()), S_OK);
    std::int32_t flags = 0;
    // Index 1 is the second interface the class lists. The flags mark it as the default one the
    // control calls out on, in agreement with the GUID above.
    ASSERT_EQ(cls->GetImplTypeFlags(1, &flags), S_OK);
    EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);

    CAUUID pages{};
    ASSERT_EQ(c.query<ISpecifyPropertyPages>()->GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 3u);
    EXPECT_EQ(pages.pElems[0], CLSID_VexilStringUpdateCtrlProps);
    EXPECT_EQ(pages.pElems[1], CLSID_BdxSignCommunicationProp);
    EXPECT_EQ(pages.pElems[2], CLSID_CVexilStringUpdateCtrlAbout);
    // The array of page ids passes to the caller, who must free it with the allocator that made
    // it, so the library's own CoTaskMemFree is looked up.
    reinterpret_cast<void (*)(void*)>(::dlsym(library().handle, "CoTaskMemFree"))(pages.pElems);
}

}  // namespace
}  // namespace vexil::str::test

namespace vexil::str::test {
namespace {

TEST(Object, RegistrationNamesTheLibraryItselfAndUnregistrationRemovesIt) {
    test_support::TempDir dir;
    test_support::ScopedEnv env;
    // Set before registering, so the entries go to a temporary registry file and the user's own
    // configuration is left alone.
    env.set("XDG_CONFIG_HOME", dir.path().string());
    auto reg = reinterpret_cast<HRESULT (*)()>(::dlsym(library().handle, "DllRegisterServer"));
    auto unreg = reinterpret_cast<HRESULT (*)()>(::dlsym(library().handle, "DllUnregisterServer"));
    ASSERT_TRUE(reg && unreg);
    ASSERT_EQ(reg(), S_OK);
    const auto file = dir.path() / "vexil" / "registry.ini";
    // The same object is asked before and after unregistration, so its answers must follow the
    // file as the library rewrites it.
    ProfileFile registry(file);
    // The canonical form has no links or dots left in it, and the path registered must equal it
    // for all four classes: the control and its three pages.
    const auto lib = std::filesystem::canonical(binDir().parent_path() / "lib" / "libvexilstr.so");
    for (const char* clsid : {"{B92B9E5D-989D-11D4-B2BF-00105AD44020}", "{C2D4C3B6-992B-11D4-B2C0-00105AD44020}",
                              "{AAF7BA71-9B8D-11D4-B2C9-00105AD44020}", "{AAF7BA77-9B8D-11D4-B2C9-00105AD44020}"})
        EXPECT_EQ(std::filesystem::path(registry.getString(std::string("CLSID\\") + clsid + "\\InprocServer32", "@")),
                  lib)
            << clsid;
    ASSERT_EQ(unreg(), S_OK);
    // The registry file began empty, so unregistering has to leave no section at all, not just
    // drop the four paths.
    EXPECT_TRUE(registry.sections().empty());
}

}  // namespace
}  // namespace vexil::str::test
