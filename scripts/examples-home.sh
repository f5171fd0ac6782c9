# Sourced by scripts/screenshot and scripts/run --window --examples: a scratch
# home (settings, program folder) with the two example Firebird databases built
# from examples/*.sql by isql-fb and an alias file naming them (folder
# "Examples": "Example master", "Example target"). Needs $top; takes the scratch
# folder and the qln_tour program that writes the alias file; exports the
# variables that point the program there.
make_examples_home() {
  local scratch=$1 tour=$2 side
  export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" QLN_DATA_DIR="$scratch/program"
  export XDG_RUNTIME_DIR="$scratch/runtime"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$QLN_DATA_DIR" "$scratch/db"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  for side in master target; do
    {
      echo "CREATE DATABASE '$scratch/db/$side.fdb';"
      cat "$top/examples/$side.sql"
    } > "$scratch/db/$side.isql"
    isql-fb -q -user SYSDBA -bail -i "$scratch/db/$side.isql" >/dev/null
  done
  "$tour" --aliases "$scratch/db/master.fdb" "$scratch/db/target.fdb"
}
