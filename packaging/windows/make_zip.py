"""make_zip.py STAGE FOLDER ZIP: zips STAGE/FOLDER as FOLDER/... into ZIP.

Names are stored in UTF-8 in a fixed order, every entry with the time of
SOURCE_DATE_EPOCH (the commit's, in UTC; 1980-01-01 when unset), so the
same files give the same zip.
"""

import os
import sys
import time
import zipfile


def entry_time():
    """The zip's time of SOURCE_DATE_EPOCH: no earlier than 1980, in steps of 2 s."""
    seconds = max(int(os.environ.get("SOURCE_DATE_EPOCH", "315532800")), 315532800)
    return time.gmtime(seconds)[:6]


def main(stage, folder, target):
    when = entry_time()
    tmp = target + ".partial"
    with zipfile.ZipFile(tmp, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for directory, subdirs, files in os.walk(os.path.join(stage, folder)):
            subdirs.sort()
            for name in sorted(files):
                path = os.path.join(directory, name)
                arcname = os.path.relpath(path, stage).replace(os.sep, "/")
                info = zipfile.ZipInfo(arcname, date_time=when)
                info.compress_type = zipfile.ZIP_DEFLATED
                info.external_attr = 0o644 << 16
                with open(path, "rb") as f:
                    archive.writestr(info, f.read(), compresslevel=9)
    os.replace(tmp, target)


if __name__ == "__main__":
    main(*sys.argv[1:])
