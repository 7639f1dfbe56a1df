#!/usr/bin/env python3
"""The bundle's Info.plist and entitlements: well-formed XML property lists that hold
exactly the keys Vidora.app is built with, with their values."""
import plistlib
import sys

INFO_PLIST = {
    "CFBundleDevelopmentRegion": "en",
    "CFBundleDisplayName": "Vidora",
    "CFBundleExecutable": "Vidora",
    "CFBundleIdentifier": "app.vidora.Vidora",
    "CFBundleInfoDictionaryVersion": "6.0",
    "CFBundleName": "Vidora",
    "CFBundlePackageType": "APPL",
    "CFBundleShortVersionString": "1.0.0",
    "CFBundleVersion": "15",
    "LSApplicationCategoryType": "public.app-category.photography",
    "LSMinimumSystemVersion": None,  # any version text
    "NSCameraUsageDescription": None,  # any non-empty text
    "NSHighResolutionCapable": True,
    "NSHumanReadableCopyright": None,
    "NSPrincipalClass": "NSApplication",
    "NSSupportsAutomaticGraphicsSwitching": True,
}

ENTITLEMENTS = {
    "com.apple.security.app-sandbox": True,
    "com.apple.security.device.camera": True,
    "com.apple.security.cs.disable-library-validation": True,
    "com.apple.security.cs.allow-jit": True,
    "com.apple.security.files.downloads.read-write": True,
    "com.apple.security.files.user-selected.read-write": True,
    "com.apple.security.network.server": True,
}


def check(path, expected):
    """Answers the problems found in the property list at `path`."""
    with open(path, "rb") as f:
        data = f.read()
    try:
        plist = plistlib.loads(data, fmt=plistlib.FMT_XML)
    except Exception as error:  # plistlib raises several kinds for malformed input
        return [f"{path}: not a well-formed XML property list: {error}"]
    if not isinstance(plist, dict):
        return [f"{path}: the top level is not a dictionary"]
    problems = []
    if set(plist) != set(expected):
        missing = sorted(set(expected) - set(plist))
        extra = sorted(set(plist) - set(expected))
        problems.append(f"{path}: keys differ: missing {missing}, unexpected {extra}")
    for key, want in expected.items():
        if key not in plist:
            continue
        got = plist[key]
        if want is None:
            if not isinstance(got, str) or not got.strip() or "@" in got:
                problems.append(f"{path}: {key} is not a filled-in text: {got!r}")
        elif type(got) is not type(want) or got != want:
            problems.append(f"{path}: {key} is {got!r}, expected {want!r}")
    return problems


def main():
    if len(sys.argv) != 3:
        print("usage: check_bundle_plists.py Info.plist Vidora.entitlements", file=sys.stderr)
        return 2
    problems = check(sys.argv[1], INFO_PLIST) + check(sys.argv[2], ENTITLEMENTS)
    for problem in problems:
        print("FAIL:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
