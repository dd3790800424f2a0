# Sourced by with-postgres and with-mariadb: the folder a throwaway server
# lives in, one its user owns and can reach whatever TMPDIR is.
#
#   root=$(server_folder PREFIX USER)
#
# As root the server runs as USER, who may not be able to enter TMPDIR (a
# root-owned 0700 folder) or to write beside it: the folder is made under
# TMPDIR if USER can reach it there, else under /tmp, else under /var/tmp,
# and handed to USER. It holds tmp/, the server's own temporary folder
# (server_tmp), since a server writes its temporary files into TMPDIR too.
server_folder() {
    local prefix=$1 user=$2 base folder
    for base in "${TMPDIR:-/tmp}" /tmp /var/tmp; do
        folder=$(mktemp -d "$base/$prefix.XXXXXX" 2>/dev/null) || continue
        chmod 755 "$folder"
        if [ "$(id -u)" -ne 0 ]; then
            mkdir "$folder/tmp"
            echo "$folder"
            return 0
        fi
        chown "$user:" "$folder"
        if runuser -u "$user" -- mkdir "$folder/tmp" 2>/dev/null; then
            echo "$folder"
            return 0
        fi
        rm -rf "$folder"
    done
    echo "server_folder: no temporary folder that $user can write (TMPDIR=${TMPDIR:-})" >&2
    return 1
}

# The server's temporary folder inside the folder ROOT made above.
server_tmp() {
    echo "$1/tmp"
}
