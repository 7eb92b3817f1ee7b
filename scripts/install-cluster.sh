#!/usr/bin/env bash
# Installs what the match tool's --cluster mode needs, on the machine that
# runs the tool and on every machine that runs a scheduler or a worker:
# Dask's distributed from Debian (python3-distributed, with python3-dask
# and the rest), for Debian's /usr/bin/python3. Then checks that the
# installed versions are those of tools/match_tool/cluster-requirements.txt.
# No virtual environment: every package comes from Debian into
# /usr/lib/python3/dist-packages, and /usr/bin/python3 and the `dask`
# command (/usr/bin/dask) use them as they are.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! dpkg-query -W -f='${Status}' python3-distributed 2>/dev/null | grep -q 'install ok installed'; then
  echo "installing: python3-distributed"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends python3-distributed
fi
PYTHONPATH=tools /usr/bin/python3 -m match_tool.cluster --check
