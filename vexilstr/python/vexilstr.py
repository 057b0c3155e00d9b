"""The string update control from Python, through libvexilstr.so.

    import vexilstr
    c = vexilstr.Control()
    c.SerialComPort = "COM2"
    c.SignAddress = 1
    c.Initialize()
    c.UpdateString("A", "HELLO", 2, 0)

Attribute access and calls go to the control's IDispatch by name, as a
scripting host's do: properties read and write with their own types, methods
take their arguments in order. A failing member raises VexilError with the
control's text of the case and its HRESULT.

The library is the file that VEXILSTR_LIBRARY names, else libvexilstr.so
beside this module, else in the library folder beside it (../lib), else the
one the system's loader finds. Standard library only (ctypes); one control
belongs to the thread that made it.
"""

import ctypes
import os
import sysconfig
import struct
import uuid

__all__ = ["Control", "VexilError", "CLSID_VexilStringUpdateCtrl", "library_path"]

CLSID_VexilStringUpdateCtrl = "{B92B9E5D-989D-11D4-B2BF-00105AD44020}"
_IID_IClassFactory = "{00000001-0000-0000-C000-000000000046}"
_IID_IDispatch = "{00020400-0000-0000-C000-000000000046}"

_S_OK = 0
_DISP_E_EXCEPTION = -2147352567  # 0x80020009
_DISPATCH_METHOD, _DISPATCH_PROPERTYGET, _DISPATCH_PROPERTYPUT = 1, 2, 4
_DISPID_PROPERTYPUT = -3
_INVOKE_FUNC, _INVOKE_PROPERTYGET, _INVOKE_PROPERTYPUT = 1, 2, 4
_VT_EMPTY, _VT_I2, _VT_I4, _VT_R4, _VT_R8, _VT_BSTR, _VT_BOOL = 0, 2, 3, 4, 5, 8, 11

HRESULT = ctypes.c_int32


class VexilError(Exception):
    """A failing member of the control: `description` is the control's text
    (empty when it gave none), `hresult` the result as a signed 32-bit value."""

    def __init__(self, description, hresult):
        self.description = description
        self.hresult = hresult
        text = description or "call failed"
        super().__init__(f"{text} (HRESULT 0x{hresult & 0xFFFFFFFF:08X})")


class _GUID(ctypes.Structure):
    _fields_ = [("data", ctypes.c_ubyte * 16)]

    @classmethod
    def of(cls, text):
        g = cls()
        g.data[:] = uuid.UUID(text).bytes_le
        return g


class _VariantValue(ctypes.Union):
    _fields_ = [("iVal", ctypes.c_int16), ("lVal", ctypes.c_int32), ("fltVal", ctypes.c_float),
                ("dblVal", ctypes.c_double), ("boolVal", ctypes.c_int16), ("bstrVal", ctypes.c_void_p),
                ("pad", ctypes.c_void_p * 2)]


class _VARIANT(ctypes.Structure):
    _fields_ = [("vt", ctypes.c_uint16), ("r1", ctypes.c_uint16), ("r2", ctypes.c_uint16),
                ("r3", ctypes.c_uint16), ("v", _VariantValue)]


class _DISPPARAMS(ctypes.Structure):
    _fields_ = [("rgvarg", ctypes.POINTER(_VARIANT)), ("rgdispidNamedArgs", ctypes.POINTER(ctypes.c_int32)),
                ("cArgs", ctypes.c_uint32), ("cNamedArgs", ctypes.c_uint32)]


class _EXCEPINFO(ctypes.Structure):
    _fields_ = [("wCode", ctypes.c_uint16), ("wReserved", ctypes.c_uint16), ("bstrSource", ctypes.c_void_p),
                ("bstrDescription", ctypes.c_void_p), ("bstrHelpFile", ctypes.c_void_p),
                ("dwHelpContext", ctypes.c_uint32), ("pvReserved", ctypes.c_void_p),
                ("pfnDeferredFillIn", ctypes.c_void_p), ("scode", ctypes.c_int32)]


def library_path():
    """The file this module loads, as the search above finds it."""
    named = os.environ.get("VEXILSTR_LIBRARY")
    if named:
        return named
    here = os.path.dirname(os.path.abspath(__file__))
    # Beside the module (a build tree), in ../lib, or where the installed
    # package keeps it: <prefix>/lib/python3/dist-packages beside
    # <prefix>/lib/<multiarch>/vexil.
    multiarch = sysconfig.get_config_var("MULTIARCH") or ""
    installed = os.path.join(here, os.pardir, os.pardir, multiarch, "vexil", "libvexilstr.so")
    for candidate in (
        os.path.join(here, "libvexilstr.so"),
        os.path.join(here, os.pardir, "lib", "libvexilstr.so"),
        installed,
    ):
        if os.path.isfile(candidate):
            return os.path.normpath(candidate)
    return "libvexilstr.so"


_lib = None


def _library():
    global _lib
    if _lib is None:
        lib = ctypes.CDLL(library_path())
        lib.DllGetClassObject.argtypes = [ctypes.POINTER(_GUID), ctypes.POINTER(_GUID), ctypes.POINTER(ctypes.c_void_p)]
        lib.DllGetClassObject.restype = HRESULT
        lib.SysAllocStringLen.argtypes = [ctypes.c_void_p, ctypes.c_uint32]
        lib.SysAllocStringLen.restype = ctypes.c_void_p
        lib.SysFreeString.argtypes = [ctypes.c_void_p]
        lib.SysStringLen.argtypes = [ctypes.c_void_p]
        lib.SysStringLen.restype = ctypes.c_uint32
        lib.VariantClear.argtypes = [ctypes.POINTER(_VARIANT)]
        lib.VariantClear.restype = HRESULT
        _lib = lib
    return _lib


def _method(obj, slot, restype, *argtypes):
    """Member `slot` of the interface at `obj` (its table pointer first)."""
    table = ctypes.cast(obj, ctypes.POINTER(ctypes.POINTER(ctypes.c_void_p)))[0]
    proto = ctypes.CFUNCTYPE(restype, ctypes.c_void_p, *argtypes)
    fn = proto(table[slot])
    return lambda *args: fn(obj, *args)


def _release(obj):
    _method(obj, 2, ctypes.c_uint32)()


def _wide(text):
    data = text.encode("utf-16-le")
    return ctypes.create_string_buffer(data + b"\0\0", len(data) + 2), len(data) // 2


def _bstr(text):
    buf, n = _wide(text)
    b = _library().SysAllocStringLen(ctypes.cast(buf, ctypes.c_void_p), n)
    if not b:
        raise MemoryError("no memory for a string")
    return b


def _from_bstr(b):
    if not b:
        return None
    n = _library().SysStringLen(b)
    return ctypes.string_at(b, n * 2).decode("utf-16-le", errors="replace")


def _to_variant(value, v):
    if isinstance(value, bool):
        v.vt, v.v.boolVal = _VT_BOOL, -1 if value else 0
    elif isinstance(value, int):
        if not -2**31 <= value < 2**31:
            raise OverflowError(f"{value} does not fit a 32-bit argument")
        v.vt, v.v.lVal = _VT_I4, value
    elif isinstance(value, float):
        v.vt, v.v.dblVal = _VT_R8, value
    elif isinstance(value, str):
        v.vt, v.v.bstrVal = _VT_BSTR, _bstr(value)
    elif value is None:
        v.vt, v.v.bstrVal = _VT_BSTR, None  # a null string
    else:
        raise TypeError(f"cannot pass a {type(value).__name__} to the control")


def _from_variant(v):
    if v.vt == _VT_EMPTY:
        return None
    if v.vt == _VT_I2:
        return v.v.iVal
    if v.vt == _VT_I4:
        return v.v.lVal
    if v.vt == _VT_R4:
        return v.v.fltVal
    if v.vt == _VT_R8:
        return v.v.dblVal
    if v.vt == _VT_BOOL:
        return v.v.boolVal != 0
    if v.vt == _VT_BSTR:
        return _from_bstr(v.v.bstrVal)
    raise TypeError(f"the control returned a value of type {v.vt}")


class Control:
    """A new control, made through the library's class factory."""

    def __init__(self):
        lib = _library()
        factory = ctypes.c_void_p()
        hr = lib.DllGetClassObject(ctypes.byref(_GUID.of(CLSID_VexilStringUpdateCtrl)),
                                   ctypes.byref(_GUID.of(_IID_IClassFactory)), ctypes.byref(factory))
        if hr != _S_OK:
            raise VexilError("the library offers no class factory of the control", hr)
        try:
            disp = ctypes.c_void_p()
            hr = _method(factory.value, 3, HRESULT, ctypes.c_void_p, ctypes.POINTER(_GUID),
                         ctypes.POINTER(ctypes.c_void_p))(None, ctypes.byref(_GUID.of(_IID_IDispatch)),
                                                          ctypes.byref(disp))
        finally:
            _release(factory.value)
        if hr != _S_OK:
            raise VexilError("the control could not be made", hr)
        object.__setattr__(self, "_disp", disp.value)
        object.__setattr__(self, "_members", self._read_members())

    def _read_members(self):
        """Name (lower case) -> (DISPID, the kinds it has), from the type information."""
        info = ctypes.c_void_p()
        hr = _method(self._disp, 4, HRESULT, ctypes.c_uint32, ctypes.c_uint32,
                     ctypes.POINTER(ctypes.c_void_p))(0, 0, ctypes.byref(info))
        if hr != _S_OK:
            raise VexilError("the control has no type information", hr)
        members = {}
        try:
            get_func = _method(info.value, 5, HRESULT, ctypes.c_uint32, ctypes.POINTER(ctypes.c_void_p))
            release_func = _method(info.value, 20, None, ctypes.c_void_p)
            get_doc = _method(info.value, 12, HRESULT, ctypes.c_int32, ctypes.POINTER(ctypes.c_void_p),
                              ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p)
            index = 0
            while True:
                desc = ctypes.c_void_p()
                if get_func(index, ctypes.byref(desc)) != _S_OK:
                    break
                # FUNCDESC: memid at 0, invkind after two pointers and funckind.
                memid, invkind = struct.unpack_from("<i", ctypes.string_at(desc.value, 4))[0], \
                    struct.unpack_from("<i", ctypes.string_at(desc.value + 28, 4))[0]
                release_func(desc.value)
                name = ctypes.c_void_p()
                get_doc(memid, ctypes.byref(name), None, None, None)
                text = _from_bstr(name.value)
                _library().SysFreeString(name.value)
                if text:
                    entry = members.setdefault(text.lower(), [memid, set()])
                    entry[1].add(invkind)
                index += 1
        finally:
            _release(info.value)
        return members

    def _invoke(self, dispid, flags, args):
        n = len(args)
        variants = (_VARIANT * max(n, 1))()
        try:
            for i, a in enumerate(args):
                _to_variant(a, variants[n - 1 - i])  # the platform passes them last first
            params = _DISPPARAMS()
            params.rgvarg = ctypes.cast(variants, ctypes.POINTER(_VARIANT))
            params.cArgs = n
            named = ctypes.c_int32(_DISPID_PROPERTYPUT)
            if flags == _DISPATCH_PROPERTYPUT:
                params.rgdispidNamedArgs = ctypes.pointer(named)
                params.cNamedArgs = 1
            result = _VARIANT()
            excep = _EXCEPINFO()
            arg_err = ctypes.c_uint32()
            hr = _method(self._disp, 6, HRESULT, ctypes.c_int32, ctypes.POINTER(_GUID), ctypes.c_uint32,
                         ctypes.c_uint16, ctypes.POINTER(_DISPPARAMS), ctypes.POINTER(_VARIANT),
                         ctypes.POINTER(_EXCEPINFO), ctypes.POINTER(ctypes.c_uint32))(
                dispid, ctypes.byref(_GUID()), 0, flags, ctypes.byref(params), ctypes.byref(result),
                ctypes.byref(excep), ctypes.byref(arg_err))
            if hr == _DISP_E_EXCEPTION:
                description = _from_bstr(excep.bstrDescription) or ""
                for b in (excep.bstrSource, excep.bstrDescription, excep.bstrHelpFile):
                    _library().SysFreeString(b)
                raise VexilError(description, excep.scode)
            if hr < 0:
                raise VexilError("", hr)
            try:
                return _from_variant(result)
            finally:
                _library().VariantClear(ctypes.byref(result))
        finally:
            for i in range(n):
                _library().VariantClear(ctypes.byref(variants[i]))

    def _member(self, name):
        entry = self._members.get(name.lower())
        if entry is None:
            raise AttributeError(f"the control has no member {name!r}")
        return entry

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        dispid, kinds = self._member(name)
        if _INVOKE_FUNC in kinds:
            return lambda *args: self._invoke(dispid, _DISPATCH_METHOD, args)
        if _INVOKE_PROPERTYGET not in kinds:
            raise AttributeError(f"{name} cannot be read")
        return self._invoke(dispid, _DISPATCH_PROPERTYGET, ())

    def __setattr__(self, name, value):
        dispid, kinds = self._member(name)
        if _INVOKE_PROPERTYPUT not in kinds:
            raise AttributeError(f"{name} cannot be set")
        self._invoke(dispid, _DISPATCH_PROPERTYPUT, (value,))

    def __dir__(self):
        return sorted(set(super().__dir__()) | {n for n in self._members})

    def close(self):
        """Lets go of the control (its link closes); later use raises."""
        disp = self.__dict__.get("_disp")
        if disp:
            object.__setattr__(self, "_disp", None)
            object.__setattr__(self, "_members", {})
            _release(disp)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        self.close()
