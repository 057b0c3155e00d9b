"""The Vexil string update control from Python: one text string to a message
sign over a serial line or TCP/IP, through libvexilstr.so.

A first string, to the sign with address 1 on the serial port COM2:

    import vexilstr
    with vexilstr.Control(SerialComPort="COM2", SignAddress=1) as sign:
        sign.Initialize()
        sign.UpdateString(label="A", text="HELLO", color=2, flash=0)

and over TCP/IP, to a sign or terminal server at 192.0.2.10, port 50000:

    with vexilstr.Control(ConnectMode=1, NetworkAddress="192.0.2.10",
                          NetworkPort=50000) as sign:
        sign.Initialize()
        sign.UpdateString("A", "HELLO", 1, 1)

Steps: make a Control (keyword arguments set its properties, in the order
given), set the properties of the link (ConnectMode 0, the default, is the
serial port: SerialComPort and the Serial* settings; 1 is TCP/IP:
NetworkAddress and NetworkPort), call Initialize() (it makes the link; the
port or connection opens at the first UpdateString and stays open), then
UpdateString(label, text, color, flash) as often as needed: the sign keeps
`text` as the string file of `label`. After changing a property of the link,
call Initialize() again. close() (or the end of the `with` block) lets the
control go and closes its port.

COM1 ... COM16 are the devices that the device map names: section [Ports]
of the file that $VEXIL_PORTS names, else of ~/.config/vexil/ports.ini, with
lines such as COM2=/dev/ttyUSB0; an unmapped COMn is /dev/ttyS<n-1>. A
running vexilsim (started with -class NFWVexilSimWnd) shows a copy of every
string, whatever the link.

Errors. A wrong argument raises before the control sees it: TypeError for a
missing or extra argument or a value of the wrong type, ValueError for a
number that the member's type cannot hold; both name the argument. What the
control itself refuses (SignAddress 300, SerialComPort "com1", color 4, no
sign on the line) raises VexilError with the control's text and HRESULT.
Using a Control after close() raises ValueError.

help(vexilstr.Control) lists every property with its type, values and
default, and the methods with their arguments; the names are the control's
own. A Control belongs to the thread that made it.

The library is the file that VEXILSTR_LIBRARY names, else libvexilstr.so
beside this module, else in the library folder beside it (../lib), else where
the suite's package installs it (<prefix>/lib/<multiarch>/vexil beside
<prefix>/lib/python3/dist-packages, or under the interpreter's own prefix),
else the one the system's loader finds. Standard library only (ctypes).
"""

import ctypes
import inspect
import math
import operator
import os
import sys
import sysconfig
import uuid

__all__ = ["Control", "VexilError", "CLSID_VexilStringUpdateCtrl", "library_path"]
__version__ = "2.0.0"

CLSID_VexilStringUpdateCtrl = "{B92B9E5D-989D-11D4-B2BF-00105AD44020}"
_IID_IClassFactory = "{00000001-0000-0000-C000-000000000046}"
_IID_IDispatch = "{00020400-0000-0000-C000-000000000046}"

_S_OK = 0
_DISP_E_EXCEPTION = -2147352567  # 0x80020009
_DISPATCH_METHOD, _DISPATCH_PROPERTYGET, _DISPATCH_PROPERTYPUT = 1, 2, 4
_DISPID_PROPERTYPUT = -3
_INVOKE_FUNC, _INVOKE_PROPERTYGET, _INVOKE_PROPERTYPUT = 1, 2, 4
_VT_EMPTY, _VT_I2, _VT_I4, _VT_R4, _VT_R8, _VT_BSTR, _VT_BOOL = 0, 2, 3, 4, 5, 8, 11
_VT_PTR = 26
_PARAMFLAG_FRETVAL = 0x8

HRESULT = ctypes.c_int32


class VexilError(Exception):
    """What the control refused: `description` is the control's text (empty
    when it gave none), `hresult` the result as a signed 32-bit value."""

    def __init__(self, description, hresult):
        self.description = description
        self.hresult = hresult
        text = description or "call failed"
        super().__init__(f"{text} (HRESULT 0x{hresult & 0xFFFFFFFF:08X})")


# The control's members as this module offers them: the names, kinds and
# types of the control's type information (a test holds the two equal, and a
# new Control checks that the library has each), with the Python names of the
# arguments beside the control's own and the text that help() shows.
#
# A property: (name, type, options, doc); type is the VARTYPE of its value,
# options "port" (0-65535 in the control's 16-bit value) and "none" (None is
# a value). A method: (name, ((python name, control's name, type), ...), doc).
_PROPERTIES = (
    ("ConnectMode", _VT_I2, "", """int: the link that Initialize makes. 0 (default): the serial port
of SerialComPort with SerialBaudRate, SerialParity, SerialDataBits and
SerialStopBits. 1: TCP/IP to NetworkAddress and NetworkPort. Other values
raise VexilError."""),
    ("NetworkAddress", _VT_BSTR, "none", """str or None: the host name or dotted IPv4 address of the sign (or of
the terminal server before it) for ConnectMode 1. Default None: Initialize
with ConnectMode 1 then raises VexilError."""),
    ("NetworkPort", _VT_I2, "port", """int, 0-65535: the TCP port at NetworkAddress for ConnectMode 1.
Default 3001."""),
    ("SerialComPort", _VT_BSTR, "", """str: the serial port for ConnectMode 0, "COM1" (default) to "COM16",
upper case. COMn is the device that the device map names ([Ports] in
$VEXIL_PORTS, else ~/.config/vexil/ports.ini: COM2=/dev/ttyUSB0); an
unmapped COMn is /dev/ttyS<n-1>. Other names raise VexilError."""),
    ("SerialBaudRate", _VT_I4, "", """int: the line speed, one of 110 300 600 1200 2400 4800 9600 (default)
14400 19200 28800 38400 56000 57600 115200 128000 256000. Other values raise
VexilError."""),
    ("SerialParity", _VT_BSTR, "", """str: "None" (default), "Even", "Odd", "Mark" or "Space", written so.
Other values raise VexilError."""),
    ("SerialDataBits", _VT_I2, "", """int: data bits per character, 4 to 8 (default 8). Other values raise
VexilError."""),
    ("SerialStopBits", _VT_R4, "", """float: stop bits, 1 (default), 1.5 or 2; an int is taken as well.
Other values raise VexilError; a port that cannot be set so (1.5 wants 5
data bits) fails at the first UpdateString."""),
    ("SignAddress", _VT_I2, "", """int: the address of the sign on the line, 0 (default) to 255; each
sign answers its own address. Other values raise VexilError."""),
    ("Enabled", _VT_BOOL, "", """bool: the stock Enabled state that form hosts set (default True); it is
kept with the other properties and does not stop UpdateString."""),
)
_METHODS = (
    ("Initialize", (), """Makes the link for the present ConnectMode (serial port or TCP/IP),
closing an earlier one. Call it after setting the link's properties and again
after changing them; the port or connection opens at the first UpdateString.
Raises VexilError when no link can be made (ConnectMode 1 without a
NetworkAddress)."""),
    ("UpdateString", (("label", "bstrLabel", _VT_BSTR), ("text", "bstrText", _VT_BSTR),
                      ("color", "nColor", _VT_I2), ("flash", "nFlash", _VT_I2)),
     """Puts `text` on the sign as the string file of `label`, replacing an
earlier text of that label. label: its first character names the file, a
letter or a digit. text: at most 121 characters are sent (Windows-1252;
others become "?"). color: 1 red, 2 green, 3 amber. flash: 1 flashing, 0
steady. A wrong label, color or flash raises VexilError and sends nothing;
so does a sign that cannot be reached (no Initialize, a port that does not
open, a connection refused), which the next call tries again."""),
)

_PY_TYPES = {_VT_I2: int, _VT_I4: int, _VT_R4: float, _VT_R8: float, _VT_BSTR: str, _VT_BOOL: bool}
_INT_RANGES = {_VT_I2: (-2**15, 2**15 - 1), _VT_I4: (-2**31, 2**31 - 1)}
_FLOAT_MAX = {_VT_R4: 3.4028234663852886e38, _VT_R8: sys.float_info.max}


def _members_of_table():
    """The table in the form of _members_of_type_info (without DISPIDs)."""
    members = {}
    for name, vt, _options, _doc in _PROPERTIES:
        members[name] = {"get": vt, "put": vt, "params": None}
    for name, params, _doc in _METHODS:
        members[name] = {"get": None, "put": None, "params": [(own, vt) for _py, own, vt in params]}
    return members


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


class _TYPEDESC(ctypes.Structure):
    pass


_TYPEDESC._fields_ = [("lptdesc", ctypes.POINTER(_TYPEDESC)), ("vt", ctypes.c_uint16)]


class _ELEMDESC(ctypes.Structure):
    _fields_ = [("tdesc", _TYPEDESC), ("pparamdescex", ctypes.c_void_p), ("wParamFlags", ctypes.c_uint16)]


class _FUNCDESC(ctypes.Structure):
    _fields_ = [("memid", ctypes.c_int32), ("lprgscode", ctypes.c_void_p),
                ("lprgelemdescParam", ctypes.POINTER(_ELEMDESC)), ("funckind", ctypes.c_int32),
                ("invkind", ctypes.c_int32), ("callconv", ctypes.c_int32), ("cParams", ctypes.c_int16),
                ("cParamsOpt", ctypes.c_int16), ("oVft", ctypes.c_int16), ("cScodes", ctypes.c_int16),
                ("elemdescFunc", _ELEMDESC), ("wFuncFlags", ctypes.c_uint16)]


def library_path():
    """The file this module loads, as the search above finds it."""
    named = os.environ.get("VEXILSTR_LIBRARY")
    if named:
        return named
    here = os.path.dirname(os.path.abspath(__file__))
    # Beside the module (a build tree), in ../lib, where the suite's package
    # keeps it (<prefix>/lib/python3/dist-packages beside
    # <prefix>/lib/<multiarch>/vexil), or under the interpreter's prefix for
    # a copy of the module installed into a virtual environment.
    multiarch = sysconfig.get_config_var("MULTIARCH") or ""
    for candidate in (
        os.path.join(here, "libvexilstr.so"),
        os.path.join(here, os.pardir, "lib", "libvexilstr.so"),
        os.path.join(here, os.pardir, os.pardir, multiarch, "vexil", "libvexilstr.so"),
        os.path.join(sys.base_prefix, "lib", multiarch, "vexil", "libvexilstr.so"),
    ):
        if os.path.isfile(candidate):
            return os.path.normpath(candidate)
    return "libvexilstr.so"


_lib = None


def _library():
    global _lib
    if _lib is None:
        try:
            lib = ctypes.CDLL(library_path())
        except OSError as e:
            raise OSError(f"{e} (VEXILSTR_LIBRARY may name the file of libvexilstr.so)") from None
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


def _bstr(text):
    data = text.encode("utf-16-le")
    buf = ctypes.create_string_buffer(data + b"\0\0", len(data) + 2)
    b = _library().SysAllocStringLen(ctypes.cast(buf, ctypes.c_void_p), len(data) // 2)
    if not b:
        raise MemoryError("no memory for a string")
    return b


def _take_bstr(b):
    """The text of `b` (None for a null string), freeing it."""
    if not b:
        return None
    n = _library().SysStringLen(b)
    text = ctypes.string_at(b, n * 2).decode("utf-16-le", errors="replace")
    _library().SysFreeString(b)
    return text


def _checked(what, vt, value, nullable=False, bounds=None):
    """`value` as the control's type `vt` (an int within `bounds` when they
    are given), or TypeError/ValueError naming `what`."""
    kind = _PY_TYPES[vt]
    if vt == _VT_BSTR:
        if isinstance(value, str) or (value is None and nullable):
            return value
        raise TypeError(f"{what} must be a str{' or None' if nullable else ''}, not {type(value).__name__}")
    if vt == _VT_BOOL:
        if isinstance(value, bool):
            return value
        raise TypeError(f"{what} must be a bool, not {type(value).__name__}")
    if isinstance(value, bool):
        raise TypeError(f"{what} must be {'an int' if kind is int else 'a float'}, not bool")
    if kind is int:
        try:
            number = operator.index(value)
        except TypeError:
            raise TypeError(f"{what} must be an int, not {type(value).__name__}") from None
        low, high = bounds or _INT_RANGES[vt]
        if not low <= number <= high:
            raise ValueError(f"{what} must be from {low} to {high}, not {number}")
        return number
    if not isinstance(value, (int, float)):
        raise TypeError(f"{what} must be a float, not {type(value).__name__}")
    number = float(value)
    if math.isfinite(number) and abs(number) > _FLOAT_MAX[vt]:
        raise ValueError(f"{what} is too large for the control's float: {value}")
    return number


def _to_variant(value, vt, v):
    v.vt = vt
    if vt == _VT_BOOL:
        v.v.boolVal = -1 if value else 0
    elif vt == _VT_I2:
        v.v.iVal = value
    elif vt == _VT_I4:
        v.v.lVal = value
    elif vt == _VT_R4:
        v.v.fltVal = value
    elif vt == _VT_R8:
        v.v.dblVal = value
    else:
        v.v.bstrVal = None if value is None else _bstr(value)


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
        b = v.v.bstrVal
        return None if not b else ctypes.string_at(b, _library().SysStringLen(b) * 2).decode("utf-16-le",
                                                                                              errors="replace")
    raise TypeError(f"the control returned a value of type {v.vt}")


def _members_of_type_info(disp):
    """Name -> {"dispid", "get", "put", "params", "doc"} from the control's
    type information: the value's type of a property's get and put, a
    method's parameters as (name, type)."""
    info = ctypes.c_void_p()
    hr = _method(disp, 4, HRESULT, ctypes.c_uint32, ctypes.c_uint32, ctypes.POINTER(ctypes.c_void_p))(
        0, 0, ctypes.byref(info))
    if hr != _S_OK:
        raise VexilError("the control has no type information", hr)
    members = {}
    try:
        get_func = _method(info.value, 5, HRESULT, ctypes.c_uint32, ctypes.POINTER(ctypes.POINTER(_FUNCDESC)))
        get_names = _method(info.value, 7, HRESULT, ctypes.c_int32, ctypes.POINTER(ctypes.c_void_p),
                            ctypes.c_uint32, ctypes.POINTER(ctypes.c_uint32))
        get_doc = _method(info.value, 12, HRESULT, ctypes.c_int32, ctypes.POINTER(ctypes.c_void_p),
                          ctypes.POINTER(ctypes.c_void_p), ctypes.c_void_p, ctypes.c_void_p)
        release_func = _method(info.value, 20, None, ctypes.POINTER(_FUNCDESC))
        index = 0
        while True:
            desc = ctypes.POINTER(_FUNCDESC)()
            if get_func(index, ctypes.byref(desc)) != _S_OK:
                break
            index += 1
            d = desc.contents
            memid, invkind = d.memid, d.invkind
            types = []
            for i in range(d.cParams):
                e = d.lprgelemdescParam[i]
                types.append(e.tdesc.lptdesc.contents.vt if e.tdesc.vt == _VT_PTR else e.tdesc.vt)
            release_func(desc)
            names = (ctypes.c_void_p * 8)()
            count = ctypes.c_uint32()
            get_names(memid, names, 8, ctypes.byref(count))
            texts = [_take_bstr(names[i]) for i in range(count.value)]
            name, doc = ctypes.c_void_p(), ctypes.c_void_p()
            get_doc(memid, ctypes.byref(name), ctypes.byref(doc), None, None)
            name, doc = _take_bstr(name.value), _take_bstr(doc.value)
            if not name:
                continue
            entry = members.setdefault(name, {"dispid": memid, "get": None, "put": None, "params": None,
                                              "doc": doc})
            if invkind == _INVOKE_FUNC:
                entry["params"] = list(zip(texts[1:], types))
            elif invkind == _INVOKE_PROPERTYGET:
                entry["get"] = types[0] if types else None
            elif invkind == _INVOKE_PROPERTYPUT:
                entry["put"] = types[0] if types else None
    finally:
        _release(info.value)
    return members


def _invoke(control, name, flags, args):
    """Calls member `name` of the control with `args`, pairs of (value, VARTYPE)."""
    disp = control._disp
    if not disp:
        raise ValueError(f"this Control was closed, so it has no {name} any more: make a new vexilstr.Control()")
    dispid = control._ids[name]
    n = len(args)
    variants = (_VARIANT * max(n, 1))()
    try:
        for i, (value, vt) in enumerate(args):
            _to_variant(value, vt, variants[n - 1 - i])  # the platform passes them last first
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
        hr = _method(disp, 6, HRESULT, ctypes.c_int32, ctypes.POINTER(_GUID), ctypes.c_uint32,
                     ctypes.c_uint16, ctypes.POINTER(_DISPPARAMS), ctypes.POINTER(_VARIANT),
                     ctypes.POINTER(_EXCEPINFO), ctypes.POINTER(ctypes.c_uint32))(
            dispid, ctypes.byref(_GUID()), 0, flags, ctypes.byref(params), ctypes.byref(result),
            ctypes.byref(excep), ctypes.byref(arg_err))
        if hr == _DISP_E_EXCEPTION:
            description = _take_bstr(excep.bstrDescription) or ""
            _take_bstr(excep.bstrSource)
            _take_bstr(excep.bstrHelpFile)
            raise VexilError(description, excep.scode)
        if hr < 0:
            raise VexilError(f"the control refused the call of {name}", hr)
        try:
            return _from_variant(result)
        finally:
            _library().VariantClear(ctypes.byref(result))
    finally:
        for i in range(n):
            _library().VariantClear(ctypes.byref(variants[i]))


def _property(name, vt, options, doc):
    nullable = "none" in options
    if "port" in options:
        def fget(self):
            return _invoke(self, name, _DISPATCH_PROPERTYGET, ()) & 0xFFFF

        def fset(self, value):
            # The control keeps the port in a signed 16-bit value.
            port = _checked(name, vt, value, bounds=(0, 0xFFFF))
            _invoke(self, name, _DISPATCH_PROPERTYPUT, ((port - 0x10000 if port > 0x7FFF else port, vt),))
    else:
        def fget(self):
            return _invoke(self, name, _DISPATCH_PROPERTYGET, ())

        def fset(self, value):
            _invoke(self, name, _DISPATCH_PROPERTYPUT, ((_checked(name, vt, value, nullable), vt),))
    fget.__name__ = fset.__name__ = name
    return property(fget, fset, doc=doc)


def _method_of(name, params, doc):
    signature = inspect.Signature(
        [inspect.Parameter("self", inspect.Parameter.POSITIONAL_OR_KEYWORD)] +
        [inspect.Parameter(py, inspect.Parameter.POSITIONAL_OR_KEYWORD, annotation=_PY_TYPES[vt])
         for py, _own, vt in params],
        return_annotation=None)

    def call(self, *args, **kwargs):
        try:
            bound = signature.bind(self, *args, **kwargs)
        except TypeError as e:
            raise TypeError(f"{name}(): {e}") from None
        values = [(_checked(f"{name}() argument {py!r}", vt, bound.arguments[py]), vt) for py, _own, vt in params]
        return _invoke(self, name, _DISPATCH_METHOD, values)

    call.__name__ = name
    call.__qualname__ = f"Control.{name}"
    call.__signature__ = signature
    call.__doc__ = doc
    return call


class Control:
    """The string update control, made through the library's class factory.

    Control(**properties) makes one and sets the properties given, in their
    order: Control(SerialComPort="COM2", SignAddress=1). Then Initialize()
    and UpdateString(label, text, color, flash); close() lets it go (so does
    the end of a `with` block). See the module's help for a first string.
    """

    __slots__ = ("_disp", "_ids")

    def __init__(self, **properties):
        """Makes the control and sets `properties` (names of its properties)
        in their order; raises as setting each would."""
        self._disp = None
        self._ids = {}
        unknown = [k for k in properties if k not in _PROPERTY_NAMES]
        if unknown:
            raise TypeError(f"Control() got an unexpected keyword argument {unknown[0]!r} "
                            f"(the properties are {', '.join(sorted(_PROPERTY_NAMES))})")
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
        self._disp = disp.value
        try:
            found = _members_of_type_info(self._disp)
            for name, want in _members_of_table().items():
                have = found.get(name)
                if have is None or any(have[k] != want[k] for k in want):
                    raise RuntimeError(f"{library_path()} has a control whose {name} differs from this module's: "
                                       "the module and the library come from different versions")
                self._ids[name] = have["dispid"]
            for name, value in properties.items():
                setattr(self, name, value)
        except BaseException:
            self.close()
            raise

    def close(self):
        """Lets go of the control (its port or connection closes); any later
        use raises ValueError. Closing again does nothing."""
        disp = getattr(self, "_disp", None)
        if disp:
            self._disp = None
            _release(disp)

    @property
    def closed(self):
        """bool: True once close() has let the control go."""
        return not self._disp

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        self.close()

    def __repr__(self):
        return f"<vexilstr.Control{' (closed)' if self.closed else ''}>"


for _name, _vt, _options, _doc in _PROPERTIES:
    setattr(Control, _name, _property(_name, _vt, _options, _doc))
for _name, _params, _doc in _METHODS:
    setattr(Control, _name, _method_of(_name, _params, _doc))
_PROPERTY_NAMES = frozenset(p[0] for p in _PROPERTIES)
del _name, _vt, _options, _params, _doc
