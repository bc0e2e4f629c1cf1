#!/usr/bin/env bash
# The converter's completions, installed by `cmake --install` where each
# shell looks, complete its options in bash, zsh and fish: an option's name
# from its start, and the words an option takes.
#
#   completions_test.sh BUILD_DIR
source "$(dirname "$0")/../e2e_lib.sh"

build=$1
e2e_need bash zsh fish tmux

prefix=$E2E_TMP/prefix
cmake --install "$build" --prefix "$prefix" >"$E2E_TMP/install.log" 2>&1 ||
    e2e_fail "cmake --install failed"
bash_file=$prefix/share/bash-completion/completions/varnolite-convert
zsh_dir=$prefix/share/zsh/site-functions
fish_file=$prefix/share/fish/vendor_completions.d/varnolite-convert.fish
for f in "$bash_file" "$zsh_dir/_varnolite-convert" "$fish_file"; do
    [[ -s $f ]] || e2e_fail "$f is not installed"
done

# bash: the completion function, called as readline would.
bash_complete()
{
    bash --norc --noprofile -c 'source "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        _varnolite_convert; printf "%s\n" "${COMPREPLY[@]}"' bash "$bash_file" "$@"
}
# fish: its own completer.
fish_complete()
{
    fish --no-config -c "source '$fish_file'; complete -C '$1'" | cut -f1
}
# zsh: an interactive shell on a terminal of tmux's, the line typed and Tab
# pressed, the screen read back.
zsh_complete()
{
    local socket=$E2E_TMP/tmux session=zsh$RANDOM screen
    tmux -S "$socket" new-session -d -s "$session" -x 200 -y 40 \
        env -i HOME="$E2E_TMP" TERM=xterm PATH="$PATH" zsh -f
    tmux -S "$socket" send-keys -t "$session" \
        "fpath=('$zsh_dir' \$fpath); autoload -U compinit; compinit -u -D; PS1='> '; clear" Enter
    # Ready once the screen holds only the new prompt.
    for ((i = 0; i < 100; i++)); do
        screen=$(tmux -S "$socket" capture-pane -p -t "$session" | sed '/^$/d')
        [[ $screen == ">" ]] && break
        sleep 0.1
    done
    tmux -S "$socket" send-keys -t "$session" "$1" Tab
    for ((i = 0; i < 50; i++)); do
        sleep 0.1
        screen=$(tmux -S "$socket" capture-pane -p -t "$session")
        [[ $(head -n 1 <<<"$screen" | sed 's/ *$//') != "> $1" ]] && break
    done
    echo "$screen"
    tmux -S "$socket" kill-server
}

# shell | typed | expected: among the answers (bash, fish); the line once
# Tab has completed it (zsh)
cases=(
    "bash|varnolite-convert --for|--format"
    "bash|varnolite-convert --colors 2|24bit"
    "bash|varnolite-convert -|-O"
    "fish|varnolite-convert --for|--format"
    "fish|varnolite-convert --colors 2|24bit"
    "fish|varnolite-convert --fi|--fit"
    "bash|varnolite-convert --style mo|mosaic"
    "fish|varnolite-convert --grid f|fixed"
    "zsh|varnolite-convert --for|> varnolite-convert --format="
    "zsh|varnolite-convert --colors 24|> varnolite-convert --colors 24bit"
)
for c in "${cases[@]}"; do
    IFS='|' read -r shell typed expected <<<"$c"
    case $shell in
    bash)
        read -r -a words <<<"$typed"
        got=$(bash_complete "${words[@]}")
        ;;
    fish) got=$(fish_complete "$typed") ;;
    zsh) got=$(zsh_complete "$typed" | sed 's/ *$//') ;;
    esac
    grep -qxF -- "$expected" <<<"$got" ||
        e2e_fail "$shell: \"$typed\" did not give \"$expected\"; it gave: $got"
done
echo "PASS: completions"
