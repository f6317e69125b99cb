# Sourced (bash). fresh_folder PARENT: makes a new, empty folder PARENT/run.<number> (0755) for this
# process and names it in FRESH_FOLDER. The folder is this process's for as long as it or any
# process it starts lives (they hold a lock on FRESH_FOLDER/in-use, inherited through exec); the
# earlier folders in PARENT that no live process holds so are removed first, so PARENT keeps the
# last finished run's folder to look at beside those of runs still going, and a run never
# removes a folder another run is using.
#
# The lock on PARENT/.lock is held only while folders are judged, removed and made, so that a
# folder is never taken for free in the instant between its making and its locking. (Each test
# process's folders are made the same way by run-in-own-folders, tests/support/own_folders.)
fresh_folder() {
  local parent=$1 parent_lock old status
  [ -d "$parent" ] || mkdir -p -- "$parent"
  exec {parent_lock}>>"$parent/.lock"
  flock "$parent_lock"
  for old in "$parent"/run.*; do
    [ -d "$old" ] || continue
    # Removed only while its lock is free and held by the remover; one whose run ended before it
    # could lock it has no lock file and is removed as free.
    status=0
    flock -n -E 75 "$old/in-use" rm -rf -- "$old" 2>/dev/null || status=$?
    [ "$status" = 0 ] || [ "$status" = 75 ] || fresh_folder_remove_stubborn "$old"
  done
  # Named by this process's number, which no live process shares; a folder of that name still
  # held by what a dead process of that number left running is not taken.
  FRESH_FOLDER="$parent/run.$BASHPID"
  [ ! -e "$FRESH_FOLDER" ] || FRESH_FOLDER+=".$SRANDOM$SRANDOM"
  mkdir -m 755 -- "$FRESH_FOLDER"
  exec {FRESH_FOLDER_LOCK}>"$FRESH_FOLDER/in-use"
  flock "$FRESH_FOLDER_LOCK"
  exec {parent_lock}>&-
}

# A test may have taken its own rights to a folder of its away; a folder that still cannot be
# removed (another user's entry in a folder of its) is named and left, as it harms no later run.
fresh_folder_remove_stubborn() {
  chmod -R u+rwX -- "$1" 2>/dev/null || true
  rm -rf -- "$1" 2>/dev/null && return 0
  echo "fresh_folder: could not remove the earlier run's folder $1; it is left there" >&2
}
