#include <atomic>

#include <gtest/gtest.h>

#include "platform/com/connection_point.h"
#include "platform/com/stream.h"
#include "tests/support/files.h"

namespace vexil::com {
namespace {

// A property-notify sink that counts what it receives.
class CountingSink final : public IPropertyNotifySink {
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
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT OnChanged(DISPID) override {
        ++changed;
        return S_OK;
    }
    HRESULT OnRequestEdit(DISPID) override { return S_OK; }
    std::atomic<ULONG> refs{1};
    int changed = 0;
};

// A bare IUnknown that answers nothing else.
class Plain final : public IUnknown {
public:
    HRESULT QueryInterface(const IID& iid, void** out) override {
        *out = iid == IID_IUnknown ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

// A container with one point; counts its own references.
class Container final : public IConnectionPointContainer {
public:
    HRESULT QueryInterface(const IID&, void** out) override {
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    HRESULT FindConnectionPoint(const IID&, IConnectionPoint**) override { return E_NOTIMPL; }
    std::atomic<ULONG> refs{1};
    ConnectionPoint point{IID_IPropertyNotifySink, *this, *this};
};

TEST(ConnectionPoint, AdviseHoldsTheSinkUntilUnadvise) {
    Container c;
    CountingSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(c.point.Advise(&sink, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    EXPECT_EQ(sink.refs, 2u);
    c.point.forEach([](IUnknown& s) { static_cast<IPropertyNotifySink&>(s).OnChanged(1); });
    EXPECT_EQ(sink.changed, 1);

    IEnumConnections* e = nullptr;
    ASSERT_EQ(c.point.EnumConnections(&e), S_OK);
    CONNECTDATA d{};
    ULONG got = 0;
    EXPECT_EQ(e->Next(1, &d, &got), S_OK);
    EXPECT_EQ(d.dwCookie, cookie);
    d.pUnk->Release();
    EXPECT_EQ(e->Next(1, &d, &got), S_FALSE);
    e->Release();

    ASSERT_EQ(c.point.Unadvise(cookie), S_OK);
    EXPECT_EQ(sink.refs, 1u);
    EXPECT_EQ(c.point.Unadvise(cookie), CONNECT_E_NOCONNECTION);
    c.point.forEach([](IUnknown&) { ADD_FAILURE() << "no sink is connected"; });
}

TEST(ConnectionPoint, ASinkWithoutTheInterfaceCannotConnect) {
    Container c;
    Plain plain;
    DWORD cookie = 7;
    EXPECT_EQ(c.point.Advise(&plain, &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    // The point shares its container's count.
    const ULONG before = c.refs;
    c.point.AddRef();
    EXPECT_EQ(c.refs, before + 1);
    c.point.Release();
}

TEST(Stream, MemoryStreamReadsWritesAndSeeks) {
    Ref<IStream> s = Ref<IStream>::adopt(newMemoryStream("abc"));
    char buf[8] = {};
    ULONG n = 0;
    ASSERT_EQ(s->Read(buf, 2, &n), S_OK);
    EXPECT_EQ(std::string(buf, n), "ab");
    ASSERT_EQ(s->Write("XYZ", 3, &n), S_OK);
    EXPECT_EQ(*memoryStreamBytes(s.get()), "abXYZ");
    std::uint64_t pos = 0;
    ASSERT_EQ(s->Seek(1, STREAM_SEEK_SET, &pos), S_OK);
    ASSERT_EQ(s->Read(buf, 8, &n), S_OK);
    EXPECT_EQ(std::string(buf, n), "bXYZ");
    EXPECT_EQ(s->Read(buf, 8, &n), S_FALSE);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(s->Seek(-1, STREAM_SEEK_SET, &pos), STG_E_INVALIDFUNCTION);
    STATSTG st{};
    ASSERT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(st.cbSize, 5u);
}

TEST(Stream, FileStreamReplacesTheFileWholeAtCommit) {
    test_support::TempDir dir;
    const auto file = dir / "settings.bin";
    test_support::writeFile(file, "old contents");
    HRESULT h = E_FAIL;
    Ref<IStream> w = Ref<IStream>::adopt(openFileStream(file, STGM_CREATE | STGM_WRITE, &h));
    ASSERT_EQ(h, S_OK);
    ASSERT_EQ(w->Write("new", 3, nullptr), S_OK);
    // Until the commit the old file stays as it was.
    EXPECT_EQ(test_support::fileText(file), "old contents");
    ASSERT_EQ(w->Commit(0), S_OK);
    EXPECT_EQ(test_support::fileText(file), "new");
    w.reset();

    Ref<IStream> r = Ref<IStream>::adopt(openFileStream(file, STGM_READ, &h));
    ASSERT_TRUE(r);
    char buf[8];
    ULONG n = 0;
    r->Read(buf, 8, &n);
    EXPECT_EQ(std::string(buf, n), "new");
    EXPECT_EQ(r->Write("x", 1, nullptr), STG_E_ACCESSDENIED);

    EXPECT_EQ(openFileStream(dir / "missing", STGM_READ, &h), nullptr);
    EXPECT_EQ(h, STG_E_FILENOTFOUND);
    EXPECT_EQ(openFileStream(dir / "no" / "folder", STGM_CREATE | STGM_WRITE, &h), nullptr);
    EXPECT_EQ(h, STG_E_FILENOTFOUND);
}

TEST(Storage, HoldsNamedStreams) {
    Ref<IStorage> st = Ref<IStorage>::adopt(newMemoryStorage());
    Ref<IStream> s;
    ASSERT_EQ(st->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, s.put()), S_OK);
    s->Write("data", 4, nullptr);
    s.reset();
    EXPECT_EQ(st->CreateStream(u"Contents", STGM_READWRITE, 0, 0, s.put()), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(st->OpenStream(u"contents", nullptr, STGM_READ, 0, s.put()), STG_E_FILENOTFOUND);
    ASSERT_EQ(st->OpenStream(u"Contents", nullptr, STGM_READ, 0, s.put()), S_OK);
    char buf[8];
    ULONG n = 0;
    s->Read(buf, 8, &n);
    EXPECT_EQ(std::string(buf, n), "data");
    ASSERT_EQ(st->DestroyElement(u"Contents"), S_OK);
    EXPECT_EQ(st->OpenStream(u"Contents", nullptr, STGM_READ, 0, s.put()), STG_E_FILENOTFOUND);
}

}  // namespace
}  // namespace vexil::com
