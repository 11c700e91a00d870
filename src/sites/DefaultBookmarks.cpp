// The list of sites a new installation starts with: the program's own web
// pages, then public FTP archives grouped by what they carry. The hosts are
// long-standing archive names (GNU, distribution, BSD and university mirrors);
// the program's own pages are placeholders until it has a home on the web.
#include "sites/Bookmarks.h"

namespace sites {

namespace {

// Fills a new site table with a fixed starting tree: each DefaultEntry row holds a tree level, an
// entry kind, a label, a host, a remote folder and a port, and CreateDefaultBookmarks hands the
// rows to the table one after another in array order. Folder rows use only their level and label,
// so the empty texts and zero port they carry are never read. No row names the folder it belongs
// to. The level and the row's position in the array alone decide where an entry lands, so moving a
// row or changing its level regroups the tree. Top-level folders sit at level 0, their contents at
// 1, and the contents of subfolders at 2.
struct DefaultEntry {
    std::uint16_t level;
    TBookmarkKind kind;
    const char* label;
    const char* host;
    const char* remoteDir;
    int port;
};

// Shared host text for every row that points at the program's own pages, so changing it here
// changes all of those rows together. The FTP rows hold a bare host name. These web rows instead
// keep the scheme inside the host field, the same way a new web entry made in SiteTree starts with
// an http prefix in its host. The remote folder column then holds the page path, from the root
// slash down to the skins, language and legal pages.
constexpr const char* OwnSite = "https://kivftp.example.org";

// One row per entry, in tree order. Folders carry only level and label.
constexpr DefaultEntry DefaultList[] = {
    {0, bkFolder, "KivFTP", "", "", 0},
    {1, bkWeb, "KivFTP home page", OwnSite, "/", 80},
    {1, bkWeb, "Download KivFTP", OwnSite, "/download/", 80},
    {1, bkWeb, "Skins", OwnSite, "/skins/", 80},
    {1, bkWeb, "Language packs", OwnSite, "/languages/", 80},
    {1, bkWeb, "Legal information", OwnSite, "/legal/", 80},

    {0, bkFolder, "GNU and free software", "", "", 0},
    {1, bkSite, "GNU Project", "ftp.gnu.org", "/gnu", 21},
    {1, bkSite, "GNU alpha releases", "alpha.gnu.org", "/gnu", 21},
    {1, bkSite, "GnuPG", "ftp.gnupg.org", "/gcrypt", 21},
    {1, bkSite, "X.Org", "ftp.x.org", "/pub", 21},
    {1, bkSite, "ISC", "ftp.isc.org", "/isc", 21},
    {1, bkSite, "Samba", "ftp.samba.org", "/pub/samba", 21},
    {1, bkSite, "PostgreSQL", "ftp.postgresql.org", "/pub", 21},
    {1, bkSite, "Mozilla", "ftp.mozilla.org", "/pub", 21},
    {1, bkSite, "CTAN (TeX)", "ftp.ctan.org", "/tex-archive", 21},
    {1, bkSite, "CPAN (Perl)", "ftp.cpan.org", "/pub/CPAN", 21},
    {1, bkSite, "Perl", "ftp.perl.org", "/pub", 21},
    {1, bkSite, "Python", "ftp.python.org", "/pub/python", 21},
    {1, bkSite, "Ruby", "ftp.ruby-lang.org", "/pub/ruby", 21},
    {1, bkSite, "GNOME", "ftp.gnome.org", "/pub/GNOME", 21},
    {1, bkSite, "KDE", "ftp.kde.org", "/pub/kde", 21},
    {1, bkSite, "VideoLAN", "ftp.videolan.org", "/pub/videolan", 21},
    {1, bkSite, "GIMP", "ftp.gimp.org", "/pub/gimp", 21},
    {1, bkSite, "ProFTPD", "ftp.proftpd.org", "", 21},
    {1, bkSite, "OpenSSH", "ftp.openssh.com", "/pub/OpenBSD/OpenSSH", 21},

    {0, bkFolder, "Linux", "", "", 0},
    {1, bkFolder, "Debian mirrors", "", "", 0},
    {2, bkWeb, "Debian mirror list", "https://www.debian.org", "/mirror/list", 80},
    {2, bkSite, "Debian (main)", "ftp.debian.org", "/debian", 21},
    {2, bkSite, "Debian Austria", "ftp.at.debian.org", "/debian", 21},
    {2, bkSite, "Debian Australia", "ftp.au.debian.org", "/debian", 21},
    {2, bkSite, "Debian Brazil", "ftp.br.debian.org", "/debian", 21},
    {2, bkSite, "Debian Canada", "ftp.ca.debian.org", "/debian", 21},
    {2, bkSite, "Debian Switzerland", "ftp.ch.debian.org", "/debian", 21},
    {2, bkSite, "Debian Czech Republic", "ftp.cz.debian.org", "/debian", 21},
    {2, bkSite, "Debian Germany", "ftp.de.debian.org", "/debian", 21},
    {2, bkSite, "Debian Denmark", "ftp.dk.debian.org", "/debian", 21},
    {2, bkSite, "Debian Spain", "ftp.es.debian.org", "/debian", 21},
    {2, bkSite, "Debian Finland", "ftp.fi.debian.org", "/debian", 21},
    {2, bkSite, "Debian France", "ftp.fr.debian.org", "/debian", 21},
    {2, bkSite, "Debian Italy", "ftp.it.debian.org", "/debian", 21},
    {2, bkSite, "Debian Japan", "ftp.jp.debian.org", "/debian", 21},
    {2, bkSite, "Debian Netherlands", "ftp.nl.debian.org", "/debian", 21},
    {2, bkSite, "Debian Norway", "ftp.no.debian.org", "/debian", 21},
    {2, bkSite, "Debian Poland", "ftp.pl.debian.org", "/debian", 21},
    {2, bkSite, "Debian Russia", "ftp.ru.debian.org", "/debian", 21},
    {2, bkSite, "Debian Sweden", "ftp.se.debian.org", "/debian", 21},
    {2, bkSite, "Debian Taiwan", "ftp.tw.debian.org", "/debian", 21},
    {2, bkSite, "Debian United Kingdom", "ftp.uk.debian.org", "/debian", 21},
    {2, bkSite, "Debian United States", "ftp.us.debian.org", "/debian", 21},
    {1, bkFolder, "Linux kernel", "", "", 0},
    {2, bkWeb, "The Linux Kernel Archives", "https://www.kernel.org", "/", 80},
    {2, bkSite, "kernel.org", "ftp.kernel.org", "/pub/linux/kernel", 21},
    {2, bkSite, "kernel.org mirrors", "mirrors.kernel.org", "/pub", 21},
    {2, bkSite, "Kernel at SUNET", "ftp.sunet.se", "/mirror/kernel.org/linux/kernel", 21},
    {2, bkSite, "Kernel at FUNET", "ftp.funet.fi", "/pub/mirrors/ftp.kernel.org/pub/linux/kernel", 21},
    {1, bkSite, "Ubuntu", "ftp.ubuntu.com", "/ubuntu", 21},
    {1, bkSite, "openSUSE", "ftp.suse.com", "/pub", 21},
    {1, bkSite, "Red Hat", "ftp.redhat.com", "/pub", 21},
    {1, bkSite, "Slackware", "ftp.slackware.com", "/pub", 21},
    {1, bkSite, "Linux UK", "ftp.linux.org.uk", "/pub", 21},
    {1, bkSite, "ibiblio Linux archive", "ftp.ibiblio.org", "/pub/linux", 21},

    {0, bkFolder, "BSD", "", "", 0},
    {1, bkSite, "FreeBSD", "ftp.freebsd.org", "/pub/FreeBSD", 21},
    {1, bkSite, "OpenBSD", "ftp.openbsd.org", "/pub/OpenBSD", 21},
    {1, bkSite, "NetBSD", "ftp.netbsd.org", "/pub/NetBSD", 21},
    {1, bkFolder, "FreeBSD mirrors", "", "", 0},
    {2, bkSite, "FreeBSD mirror 1", "ftp1.freebsd.org", "/pub/FreeBSD", 21},
    {2, bkSite, "FreeBSD mirror 2", "ftp2.freebsd.org", "/pub/FreeBSD", 21},
    {2, bkSite, "FreeBSD Austria", "ftp.at.freebsd.org", "/pub/FreeBSD", 21},
    {2, bkSite, "FreeBSD Czech Republic", "ftp.cz.freebsd.org", "/pub/FreeBSD", 21},
    {2, bkSite, "FreeBSD Germany", "ftp.de.freebsd.org", "/pub/FreeBSD", 21},
    {2, bkSite, "FreeBSD France", "ftp.fr.freebsd.org", "/pub/FreeBSD", 21},
    {2, bkSite, "FreeBSD Japan", "ftp.jp.freebsd.org", "/pub/FreeBSD", 21},
    {2, bkSite, "FreeBSD Netherlands", "ftp.nl.freebsd.org", "/pub/FreeBSD", 21},
    {2, bkSite, "FreeBSD Russia", "ftp.ru.freebsd.org", "/pub/FreeBSD", 21},
    {2, bkSite, "FreeBSD Sweden", "ftp.se.freebsd.org", "/pub/FreeBSD", 21},
    {2, bkSite, "FreeBSD Taiwan", "ftp.tw.freebsd.org", "/pub/FreeBSD", 21},
    {2, bkSite, "FreeBSD United Kingdom", "ftp.uk.freebsd.org", "/pub/FreeBSD", 21},

    {0, bkFolder, "Universities and research", "", "", 0},
    {1, bkSite, "FUNET (Finland)", "ftp.funet.fi", "/pub", 21},
    {1, bkSite, "SUNET (Sweden)", "ftp.sunet.se", "/pub", 21},
    {1, bkSite, "Umea University", "ftp.acc.umu.se", "", 21},
    {1, bkSite, "UNINETT (Norway)", "ftp.uninett.no", "/pub", 21},
    {1, bkSite, "FAU Erlangen-Nuernberg", "ftp.fau.de", "", 21},
    {1, bkSite, "GWDG Goettingen", "ftp.gwdg.de", "/pub", 21},
    {1, bkSite, "RWTH Aachen", "ftp.halifax.rwth-aachen.de", "", 21},
    {1, bkSite, "TU Chemnitz", "ftp.tu-chemnitz.de", "/pub", 21},
    {1, bkSite, "University of Bayreuth", "ftp.uni-bayreuth.de", "/pub", 21},
    {1, bkSite, "HEAnet (Ireland)", "ftp.heanet.ie", "/pub", 21},
    {1, bkSite, "ICM Warsaw", "ftp.icm.edu.pl", "/pub", 21},
    {1, bkSite, "NTUA Athens", "ftp.ntua.gr", "/pub", 21},
    {1, bkSite, "Sorbonne LIP6", "ftp.lip6.fr", "/pub", 21},
    {1, bkSite, "RedIRIS (Spain)", "ftp.rediris.es", "", 21},
    {1, bkSite, "JAIST (Japan)", "ftp.jaist.ac.jp", "/pub", 21},
    {1, bkSite, "RIKEN (Japan)", "ftp.riken.jp", "", 21},
    {1, bkSite, "KAIST (Korea)", "ftp.kaist.ac.kr", "/pub", 21},
    {1, bkSite, "National Taiwan University", "ftp.ntu.edu.tw", "/pub", 21},
    {1, bkSite, "AARNet (Australia)", "ftp.aarnet.edu.au", "/pub", 21},
    {1, bkSite, "University of Utah, Mathematics", "ftp.math.utah.edu", "/pub", 21},
    {1, bkSite, "UW-Madison Computer Sciences", "ftp.cs.wisc.edu", "", 21},
    {1, bkSite, "EMBL-EBI", "ftp.ebi.ac.uk", "/pub", 21},
    {1, bkSite, "NCBI", "ftp.ncbi.nlm.nih.gov", "", 21},
    {1, bkSite, "Ensembl", "ftp.ensembl.org", "/pub", 21},
    {1, bkFolder, "Mirror services", "", "", 0},
    {2, bkSite, "UK Mirror Service (Kent)", "ftp.mirrorservice.org", "/sites", 21},
    {2, bkSite, "OSU Open Source Lab", "ftp.osuosl.org", "/pub", 21},
    {2, bkSite, "NLUUG (Netherlands)", "ftp.nluug.nl", "/pub", 21},
    {2, bkSite, "Belnet (Belgium)", "ftp.belnet.be", "/mirror", 21},
    {2, bkSite, "IIJ (Japan)", "ftp.iij.ad.jp", "/pub", 21},

    {0, bkFolder, "Internet registries and standards", "", "", 0},
    {1, bkSite, "RFC Editor", "ftp.rfc-editor.org", "/in-notes", 21},
    {1, bkSite, "IETF", "ftp.ietf.org", "", 21},
    {1, bkSite, "IANA", "ftp.iana.org", "", 21},
    {1, bkSite, "InterNIC", "ftp.internic.net", "/domain", 21},
    {1, bkSite, "RIPE NCC", "ftp.ripe.net", "/ripe", 21},
    {1, bkSite, "ARIN", "ftp.arin.net", "/pub", 21},
    {1, bkSite, "APNIC", "ftp.apnic.net", "/pub", 21},
    {1, bkSite, "LACNIC", "ftp.lacnic.net", "/pub", 21},
    {1, bkSite, "AFRINIC", "ftp.afrinic.net", "/pub", 21},

    {0, bkFolder, "Science and public data", "", "", 0},
    {1, bkSite, "NASA", "ftp.hq.nasa.gov", "/pub", 21},
    {1, bkSite, "NOAA National Geodetic Survey", "ftp.ngs.noaa.gov", "/pub", 21},
    {1, bkSite, "NOAA Climatic Data", "ftp.ncdc.noaa.gov", "/pub", 21},
    {1, bkSite, "NIST", "ftp.nist.gov", "/pub", 21},
    {1, bkSite, "US Bureau of Labor Statistics", "ftp.bls.gov", "/pub", 21},
    {1, bkSeparator, "Separator", "", "", 21},
    {1, bkSite, "USGS", "ftpext.usgs.gov", "/pub", 21},
};

}  // namespace

// Takes no input beyond the constant list. For each row it makes only two choices: which of the
// table's two add calls to use, and which user name to pass. Every text the list has no column for
// is passed empty. Port and remote folder come straight from the row, so a web row arrives with
// port 80 and its page path, and an FTP row with port 21 and its start folder, or an empty folder
// where the row gives none.
void SiteTable::CreateDefaultBookmarks()
{
    // The range loop takes its length from the array itself, so adding or removing a row needs no
    // count kept in step. Rows are visited strictly top to bottom, and that order is what puts
    // each entry after its folder. For example, the level 1 "Debian mirrors" folder comes first,
    // then its level 2 rows from the mirror list link through the United States mirror. The level
    // 1 "Linux kernel" folder that follows starts the next group at that level.
    for (const DefaultEntry& e : DefaultList) {
        // Folders take the short add call with level and label only. Every other row goes to
        // AddBookmark with its own kind passed last, so web links and the separator stay what they
        // are. Only bkSite rows get the user name "anonymous"; web rows and the separator get an
        // empty one. Traced for the GNU Project row: level 1, its label and host, user
        // "anonymous", port 21, remote folder "/gnu", kind bkSite.
        if (e.kind == bkFolder)
            AddBookmarkFolder(e.level, e.label);
        else
            AddBookmark(e.level, e.label, e.host, e.kind == bkSite ? "anonymous" : "", "", e.port, "",
                        e.remoteDir, e.kind);
    }
}

}  // namespace sites
