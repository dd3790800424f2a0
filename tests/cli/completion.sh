#!/bin/bash
# The bash completion file, sourced as bash-completion would source it, its
# function called with the words of a line being typed: the subcommands,
# options, choices and files it offers, as the program's --help gives them.
set -u
binary=$1
completion=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch shop.db notes.sql
mkdir site

source "$completion" || exit 1
failures=0

# completes WORDS... : the offers for the last word of the line, one a line, sorted.
completes()
{
    COMP_WORDS=("$binary" "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _formquill
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

# expect "WHAT" "OFFERS" WORDS...: the offers hold each of OFFERS (space-separated), and none of LEFT_OUT.
expect()
{
    local what=$1 offers=$2
    shift 2
    local got
    got=$(completes "$@")
    for word in $offers; do
        if ! grep -qx -- "$word" <<<"$got"; then
            echo "FAILED: $what: '$word' not offered for '$*'; offered: $(tr '\n' ' ' <<<"$got")"
            failures=$((failures + 1))
        fi
    done
    for word in ${LEFT_OUT:-}; do
        if grep -qx -- "$word" <<<"$got"; then
            echo "FAILED: $what: '$word' offered for '$*'"
            failures=$((failures + 1))
        fi
    done
}

[[ $(complete -p formquill) == *"-F _formquill formquill" ]] || { echo "FAILED: not registered for formquill"; failures=$((failures + 1)); }
LEFT_OUT="list" expect "subcommands and files" "tables generate templates export run-script compact shop.db site" ""
LEFT_OUT="tables" expect "subcommands by their start" "run-script" "r"
expect "the program's options" "--help --version" "--"
LEFT_OUT="--format --table --output" expect "a subcommand's options" "--help --connection --source --keep-going --split" run-script --
expect "an option group's options" "--table --source --all-tables --output --dry-run --diff" generate vb-edit-form --
expect "the generator kinds" "vb-edit-form vb-lookup-form asp-blank-form web-report asp-edit-site asp-spreadsheet-site" generate ""
LEFT_OUT="vb-edit-form" expect "the generator kinds by their start" "asp-blank-form asp-edit-site asp-spreadsheet-site" generate asp
expect "an option's choices" "text csv" export --format ""
expect "an option's choices" "lines statements" run-script --split ""
LEFT_OUT="shop.db" expect "a folder" "site" generate web-report --templates ""
expect "a file to write" "shop.db site" export --output ""
expect "a script file after options with values" "notes.sql" run-script --connection "Provider=SQLite;Data Source=shop.db" --split lines no
expect "a script file" "notes.sql shop.db" run-script ""
expect "the subcommands of templates" "list export" templates ""
LEFT_OUT="notes.sql" expect "the folder of templates export" "site" templates export ""
LEFT_OUT="shop.db" expect "nothing for a connection string" "" tables --connection ""
exit $((failures > 0))
