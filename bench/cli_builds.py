"""The quillora-cli builds a benchmark measures: the one given (build/host/bin/quillora-cli by
default) and, with --against, another one (an earlier commit's, say) measured in the same
turns, so that figures before and after come from one run."""
import argparse
import os


def builds():
    """(the quillora-cli to measure, the one to measure against it or None), as full paths."""
    parser = argparse.ArgumentParser()
    parser.add_argument("cli", nargs="?", default="build/host/bin/quillora-cli",
                        help="the quillora-cli to measure")
    parser.add_argument("--against", help="another quillora-cli, measured in the same turns")
    options = parser.parse_args()
    return (os.path.abspath(options.cli),
            os.path.abspath(options.against) if options.against else None)
