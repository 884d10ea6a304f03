#!/usr/bin/env python3
"""Checks the built csidl.exe itself: what Wine would run without complaint even when wrong.

PE32 for i386, console subsystem, imports from system DLLs only (SHGetSpecialFolderPathA from
SHELL32.dll among them), and exactly one application manifest (resource type 24, id 1) that is
well-formed XML asking for asInvoker without uiAccess and declaring Windows Vista to 10.
Prints the import list and the manifest as read back out of the file.
"""
import struct
import sys
import xml.etree.ElementTree as ET

SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "shell32.dll"}
RT_MANIFEST = 24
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
        self.machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        if self.magic != 0x10B:
            raise ValueError(f"optional header magic {self.magic:#x}, not PE32")
        self.subsystem = struct.unpack_from("<H", data, optional + 68)[0]
        count = struct.unpack_from("<I", data, optional + 92)[0]
        self.directories = [struct.unpack_from("<II", data, optional + 96 + 8 * i) for i in range(count)]
        table = optional + optional_size
        self.sections = []
        for i in range(sections):
            virtual_size, address, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            self.sections.append((address, max(virtual_size, raw_size), raw))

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

    def manifests(self):
        """[(id, language, bytes)] of every RT_MANIFEST resource."""
        base = self.directories[2][0]
        found = []
        if base == 0:
            return found
        for kind, _, names in self.resource_entries(0):
            if kind != RT_MANIFEST:
                continue
            for name, _, languages in self.resource_entries(names):
                for language, _, leaf in self.resource_entries(languages):
                    data_rva, size = struct.unpack_from("<II", self.data, self.offset(base + leaf))
                    start = self.offset(data_rva)
                    found.append((name, language, self.data[start:start + size]))
        return found


def check(path):
    errors = []
    pe = PE(open(path, "rb").read())
    if pe.machine != 0x14C:
        errors.append(f"machine {pe.machine:#x}, not i386")
    if pe.subsystem != 3:
        errors.append(f"subsystem {pe.subsystem}, not the console (3)")

    imports = pe.imports()
    print("imports:")
    for dll, functions in imports.items():
        print(f"  {dll}: {' '.join(functions)}")
    foreign = sorted(dll for dll in imports if dll.lower() not in SYSTEM_DLLS)
    if foreign:
        errors.append(f"imports from non-system DLLs: {', '.join(foreign)}")
    shell = [f for dll, fs in imports.items() if dll.lower() == "shell32.dll" for f in fs]
    if "SHGetSpecialFolderPathA" not in shell:
        errors.append("SHGetSpecialFolderPathA is not imported from SHELL32.dll")

    manifests = pe.manifests()
    if [name for name, _, _ in manifests] != [1]:
        errors.append(f"manifest resources {[(n, l) for n, l, _ in manifests]}, not exactly one with id 1")
    for _, _, text in manifests[:1]:
        print("manifest:")
        print(text.decode("utf-8", "replace"))
        errors += check_manifest(text)

    for error in errors:
        print(f"FAIL: {error}", file=sys.stderr)
    return 1 if errors else 0


def check_manifest(text):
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
    levels = root.findall(f".//{ASM_V3}requestedExecutionLevel")
    if [(e.get("level"), e.get("uiAccess")) for e in levels] != [("asInvoker", "false")]:
        errors.append(f"execution levels {[e.attrib for e in levels]}, not one asInvoker without uiAccess")
    ids = [e.get("Id") for e in root.findall(f".//{COMPAT}supportedOS")]
    if sorted(ids) != sorted(SUPPORTED_OS):
        errors.append(f"supportedOS {ids}, not exactly Vista, 7, 8, 8.1 and 10")
    return errors


if __name__ == "__main__":
    sys.exit(check(sys.argv[1]))
