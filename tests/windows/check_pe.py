#!/usr/bin/env python3
"""Checks the built csidl.exe itself: what Wine would run without complaint even when wrong.

PE32 for i386, console subsystem, a header for Windows Vista (OS and subsystem version 6.0)
with DYNAMIC_BASE, NX_COMPAT, TERMINAL_SERVER_AWARE and NO_SEH and its base relocations kept,
no time stamp, no COFF symbol table and nothing after the last section (stripped as linked),
imports from KERNEL32 and msvcrt only (known DLLs, which the loader takes from the system's
folder), none from SHELL32, which the program loads at its first lookup from the system's folder
(so no DLL is taken from beside it), a stack protector whose canary is the program's own (its
section .canary, read by the checks in the code, and no crypto provider's import), naming SHGetSpecialFolderPathA, exactly one
application manifest (resource type 24, id 1) that is well-formed XML asking for asInvoker
without uiAccess, declaring Windows Vista to 10 and carrying the project's version, and a
version resource with the project's version, names and copyright line: a pre-release (x.y.z-dev.N,
or any version with a mark) has VS_FF_PRERELEASE set and N as its fourth field, a release has
no flag set and 0 there.
Prints the header fields, the import list, the manifest and the version resource as read back
out of the file. Usage: check_pe.py EXE VERSION COPYRIGHT
"""
import struct
import sys
import xml.etree.ElementTree as ET

IMPORTED_DLLS = {"kernel32.dll", "msvcrt.dll"}
RT_MANIFEST = 24
RT_VERSION = 16
DLL_CHARACTERISTICS = {  # what the program's header must say
    0x0040: "DYNAMIC_BASE",
    0x0100: "NX_COMPAT",
    0x0400: "NO_SEH",
    0x8000: "TERMINAL_SERVER_AWARE",
}
IMAGE_FILE_RELOCS_STRIPPED = 0x0001
VS_FF_PRERELEASE = 0x2
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  # Vista
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # 10
}
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPAT = "{urn:schemas-microsoft-com:compatibility.v1}"


class PE:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        (self.machine, sections, self.time_stamp, self.symbol_table, self.symbols, optional_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        if self.magic != 0x10B:
            raise ValueError(f"optional header magic {self.magic:#x}, not PE32")
        self.image_base = struct.unpack_from("<I", data, optional + 28)[0]
        self.os_version = struct.unpack_from("<HH", data, optional + 40)
        self.subsystem_version = struct.unpack_from("<HH", data, optional + 48)
        self.subsystem, self.dll_characteristics = struct.unpack_from("<HH", data, optional + 68)
        count = struct.unpack_from("<I", data, optional + 92)[0]
        self.directories = [struct.unpack_from("<II", data, optional + 96 + 8 * i) for i in range(count)]
        table = optional + optional_size
        self.sections = []
        self.named = {}  # a section's name: its address, size, and raw bytes
        self.end_of_sections = table + 40 * sections
        for i in range(sections):
            name = data[table + 40 * i:table + 40 * i + 8].rstrip(b"\0").decode("ascii", "replace")
            virtual_size, address, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            self.sections.append((address, max(virtual_size, raw_size), raw))
            self.named[name] = (address, virtual_size, data[raw:raw + raw_size])
            self.end_of_sections = max(self.end_of_sections, raw + raw_size)

    def offset(self, rva):
        for address, size, raw in self.sections:
            if address <= rva < address + size:
                return raw + rva - address
        raise ValueError(f"RVA {rva:#x} lies in no section")

    def cstring(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def imports(self):
        """{dll: [function names]} from the import directory."""
        result = {}
        rva, _ = self.directories[1]
        at = self.offset(rva)
        while True:
            lookup, _, _, name, thunks = struct.unpack_from("<IIIII", self.data, at)
            if name == 0:
                return result
            functions = []
            entry = self.offset(lookup or thunks)
            while (value := struct.unpack_from("<I", self.data, entry)[0]) != 0:
                functions.append(f"#{value & 0xFFFF}" if value & 0x80000000 else self.cstring(value + 2))
                entry += 4
            result[self.cstring(name)] = functions
            at += 20

    def resource_entries(self, directory_rva):
        """[(id or name, is_directory, rva)] of one resource directory."""
        base = self.directories[2][0]
        at = self.offset(base + directory_rva)
        names, ids = struct.unpack_from("<HH", self.data, at + 12)
        entries = []
        for i in range(names + ids):
            key, target = struct.unpack_from("<II", self.data, at + 16 + 8 * i)
            label = f"name@{key & 0x7FFFFFFF:#x}" if key & 0x80000000 else key
            entries.append((label, bool(target & 0x80000000), target & 0x7FFFFFFF))
        return entries

    def resources(self, kind):
        """[(id, language, bytes)] of every resource of type `kind`."""
        base = self.directories[2][0]
        found = []
        if base == 0:
            return found
        for entry_kind, _, names in self.resource_entries(0):
            if entry_kind != kind:
                continue
            for name, _, languages in self.resource_entries(names):
                for language, _, leaf in self.resource_entries(languages):
                    data_rva, size = struct.unpack_from("<II", self.data, self.offset(base + leaf))
                    start = self.offset(data_rva)
                    found.append((name, language, self.data[start:start + size]))
        return found


def version_info(block):
    """(fixed file version, fixed product version, {string name: value}) of a VS_VERSIONINFO."""
    def node(at):
        # A version block: length, value length, type, UTF-16 key, padding, value, children.
        length, value_length, kind = struct.unpack_from("<HHH", block, at)
        end_of_key = block.index(b"\0\0", at + 6)
        while (end_of_key - at) % 2:
            end_of_key = block.index(b"\0\0", end_of_key + 1)
        key = block[at + 6:end_of_key].decode("utf-16-le")
        value_at = (end_of_key + 2 + 3) & ~3
        value_size = value_length * 2 if kind == 1 else value_length
        children_at = (value_at + value_size + 3) & ~3
        return key, kind, block[value_at:value_at + value_size], children_at, at + length

    def children(at, end):
        while at < end:
            child = node(at)
            yield child
            at = (child[4] + 3) & ~3

    key, _, fixed, first, end = node(0)
    if key != "VS_VERSION_INFO" or struct.unpack_from("<I", fixed)[0] != 0xFEEF04BD:
        raise ValueError("not a VS_VERSIONINFO block")
    ms, ls, product_ms, product_ls, _, flags = struct.unpack_from("<IIIIII", fixed, 8)
    quad = lambda high, low: f"{high >> 16}.{high & 0xFFFF}.{low >> 16}.{low & 0xFFFF}"
    strings = {}
    for child_key, _, _, tables, child_end in children(first, end):
        if child_key == "StringFileInfo":
            for _, _, _, entries, table_end in children(tables, child_end):
                for name, _, value, _, _ in children(entries, table_end):
                    strings[name] = value.decode("utf-16-le").rstrip("\0")
    return quad(ms, ls), quad(product_ms, product_ls), flags, strings


def check(path, version, copyright_line):
    errors = []
    pe = PE(open(path, "rb").read())
    if pe.machine != 0x14C:
        errors.append(f"machine {pe.machine:#x}, not i386")
    if pe.subsystem != 3:
        errors.append(f"subsystem {pe.subsystem}, not the console (3)")

    print(f"OS version: {pe.os_version[0]}.{pe.os_version[1]}")
    print(f"subsystem version: {pe.subsystem_version[0]}.{pe.subsystem_version[1]}")
    flags = [name for bit, name in DLL_CHARACTERISTICS.items() if pe.dll_characteristics & bit]
    print(f"DllCharacteristics: {pe.dll_characteristics:#06x} ({' '.join(flags)})")
    for what, found in (("OS version", pe.os_version), ("subsystem version", pe.subsystem_version)):
        if found != (6, 0):
            errors.append(f"{what} {found[0]}.{found[1]}, not 6.0 (Windows Vista)")
    missing = [name for bit, name in DLL_CHARACTERISTICS.items() if not pe.dll_characteristics & bit]
    if missing:
        errors.append(f"DllCharacteristics lacks {', '.join(missing)}")
    if pe.characteristics & IMAGE_FILE_RELOCS_STRIPPED or pe.directories[5][1] == 0:
        errors.append("base relocations stripped: the image cannot be moved by ASLR")
    print(f"TimeDateStamp: {pe.time_stamp}")
    if pe.time_stamp != 0:
        errors.append(f"TimeDateStamp {pe.time_stamp}, not 0: the same sources would not give the same bytes")
    if pe.symbol_table != 0 or pe.symbols != 0:
        errors.append(f"a COFF symbol table ({pe.symbols} symbols at {pe.symbol_table:#x}): not stripped")
    if len(pe.data) != pe.end_of_sections:
        errors.append(f"{len(pe.data) - pe.end_of_sections} bytes after the last section")

    imports = pe.imports()
    print("imports:")
    for dll, functions in imports.items():
        print(f"  {dll}: {' '.join(functions)}")
    foreign = sorted(dll for dll in imports if dll.lower() not in IMPORTED_DLLS)
    if foreign:
        errors.append(f"imports from DLLs that the loader would look for beside the program: {', '.join(foreign)}")
    kernel = [f for dll, fs in imports.items() if dll.lower() == "kernel32.dll" for f in fs]
    if "LoadLibraryExW" not in kernel or "GetProcAddress" not in kernel:
        errors.append("no LoadLibraryExW and GetProcAddress: SHELL32 is not loaded at the first lookup")
    if b"SHGetSpecialFolderPathA\0" not in pe.data or "shell32.dll\0".encode("utf-16-le") not in pe.data:
        errors.append("the program names neither SHELL32 nor SHGetSpecialFolderPathA to load")
    # Each guarded function reads the canary twice, as it starts and as it returns: its address,
    # as the code names it, stands in the code section that often.
    canary = pe.named.get(".canary")
    reads = 0
    if canary is not None and canary[1] >= 4:
        reads = pe.named.get(".text", (0, 0, b""))[2].count(struct.pack("<I", pe.image_base + canary[0]))
    print(f"stack protector: the canary in .canary, read in {reads} places of the code")
    if reads < 4:
        errors.append(f"no stack protector: the canary (.canary) is read in {reads} places of the code")

    # x.y.z for a release; x.y.z-dev.N between releases (N counts commits, or is "nogit"), and
    # any other mark after a '-' (a build of uncommitted changes): a pre-release.
    core, _, mark = version.partition("-")
    count = mark.split(".")[1] if mark.startswith("dev.") else "0"
    quad = f"{core}.{count if count.isdigit() else 0}"
    manifests = pe.resources(RT_MANIFEST)
    if [name for name, _, _ in manifests] != [1]:
        errors.append(f"manifest resources {[(n, l) for n, l, _ in manifests]}, not exactly one with id 1")
    for _, _, text in manifests[:1]:
        print("manifest:")
        print(text.decode("utf-8", "replace"))
        errors += check_manifest(text, quad)

    versions = pe.resources(RT_VERSION)
    if [name for name, _, _ in versions] != [1]:
        errors.append(f"version resources {[(n, l) for n, l, _ in versions]}, not exactly one with id 1")
    for _, _, block in versions[:1]:
        errors += check_version(block, version, quad, bool(mark), copyright_line)

    for error in errors:
        print(f"FAIL: {error}", file=sys.stderr)
    return 1 if errors else 0


def check_version(block, version, quad, prerelease, copyright_line):
    file_version, product_version, flags, strings = version_info(block)
    print("version resource:")
    print(f"  FILEVERSION {file_version}")
    print(f"  PRODUCTVERSION {product_version}")
    print(f"  FILEFLAGS {flags:#x}")
    for name, value in strings.items():
        print(f"  {name}: {value}")
    errors = [f"{what} {found}, not {quad}"
              for what, found in (("FILEVERSION", file_version), ("PRODUCTVERSION", product_version))
              if found != quad]
    if flags != (VS_FF_PRERELEASE if prerelease else 0):
        errors.append(f"FILEFLAGS {flags:#x}, not {'VS_FF_PRERELEASE' if prerelease else '0'} for {version}")
    expected = {
        "FileVersion": quad,
        "ProductVersion": version,
        "ProductName": "csidl",
        "InternalName": "csidl",
        "OriginalFilename": "csidl.exe",
        "LegalCopyright": copyright_line,
    }
    errors += [f"version string {name} is {strings.get(name)!r}, not {value!r}"
               for name, value in expected.items() if strings.get(name) != value]
    if not strings.get("FileDescription"):
        errors.append("version string FileDescription is missing")
    return errors


def check_manifest(text, quad):
    try:
        root = ET.fromstring(text)
    except ET.ParseError as error:
        return [f"manifest is not well-formed XML: {error}"]
    errors = []
    if root.tag != ASM_V1 + "assembly":
        errors.append(f"root element {root.tag}")
    identity = root.find(ASM_V1 + "assemblyIdentity")
    if identity is None or identity.get("type") != "win32" or identity.get("processorArchitecture") != "x86":
        errors.append("no win32 x86 assemblyIdentity")
    elif identity.get("version") != quad:
        errors.append(f"manifest version {identity.get('version')}, not {quad}")
    levels = root.findall(f".//{ASM_V3}requestedExecutionLevel")
    if [(e.get("level"), e.get("uiAccess")) for e in levels] != [("asInvoker", "false")]:
        errors.append(f"execution levels {[e.attrib for e in levels]}, not one asInvoker without uiAccess")
    ids = [e.get("Id") for e in root.findall(f".//{COMPAT}supportedOS")]
    if sorted(ids) != sorted(SUPPORTED_OS):
        errors.append(f"supportedOS {ids}, not exactly Vista, 7, 8, 8.1 and 10")
    return errors


if __name__ == "__main__":
    sys.exit(check(*sys.argv[1:4]))
