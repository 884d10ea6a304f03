#!/usr/bin/env python3
"""README.txt, the page in the zip, holds only what is checked: each of its paragraphs (and each
bullet) says something that a test here checks, or that only a real Windows can check, and is
named so below. The title's rule is as long as the title; the report's form, its code pages,
its errors and the DLLs it loads are checked by the tests named; a paragraph that no entry
covers, an entry that the page no longer holds, or a test named that does not exist, fails.
Usage: readme_test.py README.txt TESTS_DIR
"""
import os
import re
import sys

# (words of the page, how they are checked): "test NAME" for a script of this directory that
# checks them under Wine, "here" for a check of this script's own, "windows: WHY" for what
# only a real Windows can check.
STATEMENTS = [
    ("for Windows\n", "here: the rule under the title is as long as the title"),
    ("57 lines, one for\neach folder", "test report_test.sh"),
    ("CSIDL_PERSONAL: C:\\Users\\ann\\Documents", "test report_test.sh"),
    ("prints its name, the colon and the blank", "test report_test.sh"),
    ("csidl.exe is a console program", "windows: Explorer's address bar and Windows 11's menu"),
    ("cmd>         csidl.exe", "windows: cmd and PowerShell themselves"),
    ("Double-clicked in Explorer", "windows: Explorer"),
    ("To run it from any folder", "windows: the Path of a user on a real Windows"),
    ("rundll32 sysdm.cpl,EditEnvironmentVariables", "windows: the dialog of Vista to 11"),
    ("Select Path under your user's variables", "windows: the dialog of Vista to 11"),
    ("To uninstall it, delete the folder", "windows: Explorer, and the Path dialog"),
    ("writes no file\nand no registry entry of its own", "test report_test.sh"),
    ("Mark of the Web", "windows: SmartScreen and the Mark of the Web"),
    ("Unblock-File .\\csidl.exe", "windows: PowerShell 3.0 and later"),
    ("in the ANSI code page (see\nbelow)", "test ansi_test.sh"),
    ("* cmd, every version", "windows: cmd's redirection"),
    ("* Windows PowerShell 5.1", "windows: Windows PowerShell's redirection"),
    ("* PowerShell 7.0 to 7.3", "windows: PowerShell 7's redirection"),
    ("* PowerShell 7.4 and later", "windows: PowerShell 7.4's redirection"),
    ("The paths come from the shell itself", "test report_test.sh"),
    ("* Code pages.", "test ansi_test.sh"),
    ("* The console.", "windows: a console window's code page"),
    ("* A row is a whole path or empty.", "test cut_path_test.sh"),
    ("such as the default Documents for a Personal folder", "windows: what the shell answers for a folder of 260 characters"),
    ("* A folder that is set but does not exist.", "windows: what the shell answers for a missing folder"),
    ("* 64-bit Windows.", "test report_test.sh"),
    ("* Exit status.", "test console_error_test.sh"),
    ("echo %ERRORLEVEL%", "windows: cmd and PowerShell themselves"),
    ("This page came inside the download", "here: the page names where the keys come from"),
    ("A release lists the SHA-256 of its files", "windows: certutil and Get-FileHash"),
    ("certutil -hashfile", "windows: certutil and Get-FileHash"),
    ("certutil prints the sum in lower case", "windows: certutil and Get-FileHash"),
    ("A signed release's csidl.exe also carries", "windows: the Properties dialog and an expired certificate"),
    ("gpg --verify SHA256SUMS.asc SHA256SUMS", "windows: GnuPG on Windows; the same check runs in signed_release_test.sh"),
    ("To hold the signature to that certificate", "windows: the Properties dialog and certutil"),
    ("certutil -dump releaser-certificate.pem", "windows: the Properties dialog and certutil"),
    ("(its \"Cert Hash(sha1)\")", "windows: the Properties dialog and certutil"),
    ("MIT, in LICENSE.txt", "test shipped_test.sh"),
]


def main(page_path, tests_dir):
    page = open(page_path, encoding="utf-8", newline="").read().replace("\r\n", "\n")
    errors = []
    lines = page.split("\n")
    if lines[1] != "=" * len(lines[0]):
        errors.append(f"the rule {lines[1]!r} is not as long as the title {lines[0]!r}")
    if "releases/releaser.asc" not in page or "releases/releaser-certificate.pem" not in page:
        errors.append("the page does not say where the releaser's key and certificate come from")
    for words, check in STATEMENTS:
        if words not in page:
            errors.append(f"the page no longer says {words!r} ({check})")
        script = re.match(r"test ([\w.]+)", check)
        if script and not os.path.exists(os.path.join(tests_dir, script.group(1))):
            errors.append(f"{words!r}: no test {script.group(1)}")
    # Paragraphs and bullets, headings (a line over a rule of - or =) aside.
    blocks = []
    for block in re.split(r"\n\s*\n", page):
        blocks.extend(b for b in re.split(r"\n(?=\* )", block) if b.strip())
    for block in blocks:
        if re.fullmatch(r"[^\n]+\n[-=]+", block.strip()) and not block.startswith("csidl"):
            continue
        if not any(words in block or words.strip() in block for words, _ in STATEMENTS):
            errors.append(f"no test checks, and none is named for, the paragraph {block.strip()[:70]!r}")
    for error in errors:
        print(f"FAIL: {error}")
    print(f"{len(blocks)} paragraphs, each checked or named as a real Windows's to check")
    return 1 if errors else 0


sys.exit(main(*sys.argv[1:3]))
