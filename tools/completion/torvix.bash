# bash completion of the torvix command-line tool.  It asks the tool itself:
# the commands from "torvix help", each command's options from "torvix help
# COMMAND", the values of an option with a fixed choice from the same help
# ({text,json,sarif}), the cycle names for show from "torvix --panel DIR
# list -q", with the --panel of the command line, and the rule ids for rules,
# help, --select and --ignore from "torvix rules".  A new command, option or
# rule of the tool is therefore completed without a change here.
# Installed as share/bash-completion/completions/torvix.

# The option names of the help text on standard input: the words before the
# description of every line that begins with a dash ("-q,--quiet", "--ref FILE").
_torvix_help_options() {
  sed -n 's/^ \{1,\}\(-[-A-Za-z0-9,]*\).*/\1/p' | tr ',' '\n'
}

# The rule ids of "torvix rules": the first word of each line.
_torvix_rule_ids() {
  "$1" rules 2>/dev/null | sed -n 's/^\(T[0-9][0-9]*\) .*/\1/p'
}

# The command names of "torvix help": the lines below "Subcommands:".
_torvix_help_commands() {
  sed -n '/^Subcommands:/,/^$/s/^ \{1,\}\([a-z][a-z0-9-]*\) .*/\1/p'
}

_torvix() {
  local current=${COMP_WORDS[COMP_CWORD]}
  local previous=
  [ "$COMP_CWORD" -gt 0 ] && previous=${COMP_WORDS[COMP_CWORD - 1]}
  local tool=${COMP_WORDS[0]}
  local commands command= panel= i word
  commands=$("$tool" help 2>/dev/null | _torvix_help_commands)

  # The command word and --panel's value, as the tool reads them.
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [ "$word" = --panel ]; then
      panel=${COMP_WORDS[i + 1]}
      ((i++))
      continue
    fi
    case $word in
      -*) ;;
      *) [ -z "$command" ] && command=$word ;;
    esac
  done

  # An option's value: a folder, a file, or one of its fixed choices.
  case $previous in
    --panel)
      COMPREPLY=($(compgen -d -- "$current"))
      return
      ;;
    --ref | --file | -o | --output | --baseline | --write-baseline | --config)
      COMPREPLY=($(compgen -f -- "$current"))
      return
      ;;
    --select | --ignore)
      # A comma-separated list: the ids after the last comma.
      local done_ids=${current%"${current##*,}"}
      COMPREPLY=($(compgen -P "$done_ids" -W "$(_torvix_rule_ids "$tool")" -- "${current##*,}"))
      return
      ;;
    -*)
      if [ -n "$command" ]; then
        local choices
        choices=$("$tool" help "$command" 2>/dev/null |
          sed -n "s/^ \{1,\}[-A-Za-z0-9,]*\(,\|\)$previous [A-Z]*:{\([^}]*\)}.*/\2/p" | tr ',' ' ')
        if [ -n "$choices" ]; then
          COMPREPLY=($(compgen -W "$choices" -- "$current"))
          return
        fi
      fi
      ;;
  esac

  if [ -z "$command" ]; then
    case $current in
      -*) COMPREPLY=($(compgen -W "$("$tool" --help 2>/dev/null | _torvix_help_options)" -- "$current")) ;;
      *) COMPREPLY=($(compgen -W "$commands" -- "$current")) ;;
    esac
    return
  fi
  case $current in
    -*)
      COMPREPLY=($(compgen -W "$("$tool" help "$command" 2>/dev/null | _torvix_help_options) --panel --trace" -- "$current"))
      ;;
    *)
      case $command in
        help) COMPREPLY=($(compgen -W "$commands $(_torvix_rule_ids "$tool")" -- "$current")) ;;
        rules) COMPREPLY=($(compgen -W "$(_torvix_rule_ids "$tool")" -- "$current")) ;;
        show)
          local cycles
          if [ -n "$panel" ]; then
            cycles=$("$tool" --panel "$panel" list -q 2>/dev/null)
          else
            cycles=$("$tool" list -q 2>/dev/null)
          fi
          COMPREPLY=($(compgen -W "$cycles" -- "$current"))
          ;;
        genref) COMPREPLY=($(compgen -f -- "$current")) ;;
      esac
      ;;
  esac
}
complete -F _torvix torvix
