#!/usr/bin/env python3
"""The pages say what the program does: README.md's table of the POSIX folders and its list of
rows without a path, and the FOLDERS section of the man page, name for each row the path that
the program prints in a prepared account whose directories all differ; README.md's example
report is what the program prints for the account it names, and its Windows excerpt has the
table's names in the table's order.

The pages' words for a folder are read by one small vocabulary: "the home directory", "the
config home", "the data home", "the cache home", "the first system data directory", "the first
system config directory", "the user's NAME directory", each perhaps followed by a part
("+ `/applications`" in the README, "/applications" in the man page), or a fixed path.
Usage: pages_test.py CSIDL SOURCE_DIR
"""
import os
import re
import subprocess
import sys
import tempfile

failures = []


def fail(message):
    failures.append(message)
    print(f"FAIL: {message}", file=sys.stderr)


def run(csidl, environment):
    result = subprocess.run([csidl], env=environment, stdin=subprocess.DEVNULL,
                            capture_output=True, check=True)
    return result.stdout.decode("latin-1").splitlines()


def rows(lines):
    return [tuple(line.split(": ", 1)) for line in lines]


def expected_path(words, folders):
    """The path that a page's words name, in the prepared account; None for words it cannot read."""
    words = re.sub(r"\s*\(.*?\)", "", words)      # (the same folder as ...)
    words = re.sub(r",.*", "", words)             # , as for CSIDL_PERSONAL
    words = words.replace("`", "").replace(" + ", "").strip()
    match = re.fullmatch(r"(?:the )?(?P<base>[^/]*?)\s*(?P<part>/\S*)?", words)
    if not match:
        return None
    base, part = match.group("base"), match.group("part") or ""
    if not base:
        return part  # a fixed path
    user = re.fullmatch(r"user's (\w+) directory", base)
    directory = folders.get(f"user {user.group(1)}" if user else base)
    return None if directory is None else directory + part


def readme_table(text):
    """The table's rows: each name's words and the row number that the table gives it."""
    table, numbers = {}, {}
    for number, name, words in re.findall(r"^\| (\d+) \| (CSIDL_\w+) \| (.*?) \|$", text, re.M):
        table[name] = words
        numbers[name] = int(number)
    return table, numbers


def readme_without_path(text):
    match = re.search(r"Every other row has no path.*?(?=\n\n)", text, re.S)
    if not match:
        return set()
    lists = " ".join(re.findall(r"\((.*?)\)", match.group(0), re.S))
    return {"CSIDL_" + word for word in re.findall(r"\b[A-Z][A-Z0-9_]+\b", lists)}


def man_folders(source):
    section = source.split(".SH FOLDERS", 1)[1].split("\n.SH ", 1)[0]
    section = section.split(".PD 0", 1)[1].split("\n.PD", 1)[0]
    folders = {}
    for entry in re.split(r"^\.TP.*\n", section, flags=re.M)[1:]:
        lines = entry.strip().splitlines()
        name = re.sub(r"^\.B\s+", "", lines[0]).strip()
        words = " ".join(re.sub(r"^\.[A-Z]+\s*", "", line) for line in lines[1:])
        folders[name] = re.sub(r"\\f[BIR]", "", words).strip()
    return folders


def example(text, title):
    match = re.search(re.escape(f"**{title}**") + r"\n\n```\n(.*?)```", text, re.S)
    return match.group(1).splitlines() if match else None


# The rules that the pages state in words, each beside runs that show it: (page, the words as
# the page writes them, its line breaks as blanks; the environment and the file
# (user-dirs.dirs in the config home), with HOME as HOME; the row and the path that the rule
# gives there). A rule that the program changes fails its runs until the words are looked at
# again; words that change fail until their rule here follows.
RULES = [
    (page, words, environment, file, row, path)
    for page, words in (
        ("README.md", "`$XDG_CONFIG_HOME`, `$XDG_DATA_HOME`, `$XDG_CACHE_HOME` when set to an "
                      "absolute path (empty or relative values are ignored, as the XDG Base "
                      "Directory standard asks), else `~/.config`, `~/.local/share`, `~/.cache`"),
        ("csidl.1.in", "Empty and relative values are ignored."))
    for environment, file, row, path in (
        ({"XDG_CONFIG_HOME": "relative"}, None, "CSIDL_APPDATA", "HOME/.config"),
        ({"XDG_CONFIG_HOME": ""}, None, "CSIDL_APPDATA", "HOME/.config"),
        ({"XDG_DATA_HOME": "./d"}, None, "CSIDL_LOCAL_APPDATA", "HOME/.local/share"),
        ({"XDG_CACHE_HOME": "k"}, None, "CSIDL_INTERNET_CACHE", "HOME/.cache"),
        ({"XDG_CACHE_HOME": "/k"}, None, "CSIDL_INTERNET_CACHE", "/k"))
] + [
    ("README.md", "the first absolute entry of `$XDG_DATA_DIRS` (else `/usr/local/share`) or of "
                  "`$XDG_CONFIG_DIRS` (else `/etc/xdg`)", environment, None, row, path)
    for environment, row, path in (
        ({"XDG_DATA_DIRS": "rel:/sd:/x"}, "CSIDL_COMMON_APPDATA", "/sd"),
        ({"XDG_DATA_DIRS": "rel"}, "CSIDL_COMMON_APPDATA", "/usr/local/share"),
        ({"XDG_CONFIG_DIRS": ":/sc"}, "CSIDL_COMMON_STARTUP", "/sc/autostart"),
        ({}, "CSIDL_COMMON_STARTUP", "/etc/xdg/autostart"))
] + [
    ("README.md", "Any other `$` is itself, as to the shell: `\"$HOME/pub$\"` names `~/pub$`.",
     {}, 'XDG_PUBLICSHARE_DIR="$HOME/pub$"\n', "CSIDL_COMMON_DOCUMENTS", "HOME/pub$"),
    ("README.md", "a `$` before a name, a digit, `{`, `(` or a special parameter, such as "
                  "`$USER`", {}, 'XDG_MUSIC_DIR="$HOME/$USER"\n', "CSIDL_MYMUSIC", ""),
    ("README.md", "(comments, blank lines, other variables) are ignored", {},
     '#XDG_MUSIC_DIR="/no"\n\nXDG_MUSIC_DIRS="/no"\n', "CSIDL_MYMUSIC", "HOME"),
    ("README.md", "A line that names a folder but cannot be read empties its row, never the "
                  "default", {}, 'XDG_MUSIC_DIR="/yes"\nXDG_MUSIC_DIR=/no\n', "CSIDL_MYMUSIC", ""),
    ("README.md", "(`XDG_DESKTOP_DIR=\"$HOME/My \"Desk\"\"`, which the shell reads as `~/My Desk` and "
                  "GLib as `~/My \"Desk\"`)", {}, 'XDG_DESKTOP_DIR="$HOME/My "Desk""\n',
     "CSIDL_DESKTOP", ""),
    ("csidl.1.in", "A line that names a folder but cannot be read empties its row, never the "
                   "default", {}, 'XDG_PICTURES_DIR="$HOME/x\\\\"y"\n', "CSIDL_MYPICTURES", ""),
    ("README.md", "Without such a line the answer is `~/Desktop` for DESKTOP and `~` for the "
                  "others", {}, "", "CSIDL_DESKTOP", "HOME/Desktop"),
]


def check_rules(csidl, pages, work):
    home = os.path.join(work, "rules")
    os.makedirs(os.path.join(home, ".config"), exist_ok=True)
    for page, words, environment, file, row, path in RULES:
        if words not in re.sub(r"\s+", " ", pages[page]):
            fail(f"{page} no longer says: {words}")
        name = os.path.join(home, ".config", "user-dirs.dirs")
        if file is None:
            if os.path.exists(name):
                os.remove(name)
        else:
            with open(name, "w", encoding="ascii") as out:
                out.write(file)
        printed = dict(rows(run(csidl, {"HOME": home, **environment})))
        expected = path.replace("HOME", home, 1) if path.startswith("HOME") else path
        if printed.get(row) != expected:
            fail(f"{page}: \"{words}\": with {environment} and the file {file!r}, {row} is "
                 f"{printed.get(row)!r}, not {expected!r}")


def main(csidl, source_dir):
    readme = open(os.path.join(source_dir, "README.md"), encoding="utf-8").read()
    man = open(os.path.join(source_dir, "csidl.1.in"), encoding="utf-8").read()
    with tempfile.TemporaryDirectory() as work:
        check_rules(csidl, {"README.md": readme, "csidl.1.in": man}, work)
        config = os.path.join(work, "config")
        os.makedirs(config)
        user_names = ["DESKTOP", "DOCUMENTS", "MUSIC", "PICTURES", "PUBLICSHARE", "TEMPLATES",
                      "VIDEOS"]
        with open(os.path.join(config, "user-dirs.dirs"), "w", encoding="ascii") as file:
            for user_name in user_names:
                file.write(f'XDG_{user_name}_DIR="$HOME/{user_name.lower()}"\n')
        account = {"HOME": "/h", "XDG_CONFIG_HOME": config, "XDG_DATA_HOME": "/d",
                   "XDG_CACHE_HOME": "/k", "XDG_DATA_DIRS": "/sd:/x", "XDG_CONFIG_DIRS": "/sc:/x"}
        report = rows(run(csidl, account))
        folders = {"home directory": "/h", "config home": config, "data home": "/d",
                   "cache home": "/k", "first system data directory": "/sd",
                   "first system config directory": "/sc"}
        folders.update({f"user {n}": f"/h/{n.lower()}" for n in user_names})
        names = [name for name, _ in report]
        printed = dict(report)

        table, numbers = readme_table(readme)
        for name, number in numbers.items():
            if number >= len(names) or names[number] != name:
                fail(f"README.md: {name} is row {number}, but the report prints it as row "
                     f"{names.index(name) if name in names else None}")
        without = readme_without_path(readme)
        if sorted(list(table) + sorted(without)) != sorted(names):
            fail("README.md: its table and its list of rows without a path are not the 57 rows, "
                 f"each once: {sorted(set(names) ^ (set(table) | without))}")
        for page, mapping in (("README.md", table), ("csidl.1", man_folders(man))):
            if set(mapping) != {name for name in names if printed[name]}:
                fail(f"{page}: names {sorted(mapping)}, not the rows that have a path "
                     f"{sorted(name for name in names if printed[name])}")
            for name, words in mapping.items():
                path = expected_path(words, folders)
                if path is None:
                    fail(f"{page}: {name}: cannot read '{words}'")
                elif printed.get(name) != path:
                    fail(f"{page}: {name} is '{words}', that is {path}; the program prints "
                         f"{printed.get(name)!r}")
        for name in without:
            if printed.get(name, "") != "":
                fail(f"README.md: {name} has no path, but the program prints {printed[name]}")

        posix = example(readme, "Example report (POSIX)")
        ann = run(csidl, {"HOME": "/home/ann"})
        if posix != ann:
            fail("README.md: the POSIX example is not what HOME=/home/ann csidl prints")
        # The excerpt on the first screen: the report's first lines.
        match = re.search(r"^# csidl\n.*?\n```\n(.*?)```", readme, re.S)
        excerpt = match.group(1).splitlines() if match else []
        if not excerpt or excerpt != ann[:len(excerpt)]:
            fail("README.md: the excerpt at the top is not how HOME=/home/ann csidl begins")
        windows = example(readme, "Example report (Windows, excerpt)")
        order = [name for name, _ in rows(windows or [])]
        if not order or [name for name in names if name in order] != order:
            fail(f"README.md: the Windows excerpt's names are not the table's, in its order: {order}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
