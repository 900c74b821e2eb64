"""make_zip.py STAGE FOLDER ZIP: zips STAGE/FOLDER as FOLDER/... into ZIP.

Names are stored in UTF-8 in a fixed order with fixed times, so the same
files give the same zip.
"""

import os
import sys
import zipfile


def main(stage, folder, target):
    tmp = target + ".partial"
    with zipfile.ZipFile(tmp, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for directory, subdirs, files in os.walk(os.path.join(stage, folder)):
            subdirs.sort()
            for name in sorted(files):
                path = os.path.join(directory, name)
                arcname = os.path.relpath(path, stage).replace(os.sep, "/")
                info = zipfile.ZipInfo(arcname, date_time=(2020, 1, 1, 0, 0, 0))
                info.compress_type = zipfile.ZIP_DEFLATED
                info.external_attr = 0o644 << 16
                with open(path, "rb") as f:
                    archive.writestr(info, f.read(), compresslevel=9)
    os.replace(tmp, target)


if __name__ == "__main__":
    main(*sys.argv[1:])
