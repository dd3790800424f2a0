<script language="javascript">

    var recordcount;
    var absolutepage;
    var pagecount;
    var pagesize; 
    var startposition;
    var endposition;
    var fieldcount;

    var isloading;
    var isscrolling;
    
    var currentform;
    var currentrow;
    
    recordcount = <%=Rs.Recordcount%>;
    absolutepage = <%=AbsolutePage%>;
    pagecount = <%=Rs.pagecount%>;
    pagesize = <%=Rs.pagesize%>;
    startposition = <%=StartPosition%>;
    endposition = <%=EndPosition%>;
    fieldcount = <%=Rs.Fields.count%>;
    
    isloading = -1;
    isscrolling = -1;

    function deleterecord(myform)
    {
        myform.action='delete.asp';
        myform.submit();
    }
    
    function record_onfocus(row,thisform) {
                        
             record_onfocusout(currentrow,currentform);
            row.style.backgroundColor = '#CCCCCC';
                        thisform.txtfield0.style.backgroundColor = '#CCCCCC';
                        
                        thisform.txtfield1(0).style.backgroundColor = '#CCCCCC';
                        
                        thisform.txtfield2.style.backgroundColor = '#CCCCCC';
                        
            currentform = thisform;
            currentrow = row;
            
    }
        
    function record_onfocusout(row,thisform){
            row.style.backgroundColor = '#FFFFFF'
                        thisform.txtfield0.style.backgroundColor = '#FFFFFF';
                        
                        thisform.txtfield1(0).style.backgroundColor = '#FFFFFF';
                        
                        thisform.txtfield2.style.backgroundColor = '#FFFFFF';
                        
    }
    
        <% if defaultposition > 0 then%>
            
             currentform= document.forms("form<%=DefaultPosition%>");
             currentrow= row<%=DefaultPosition%>;
             record_onfocus(row<%=DefaultPosition%>,document.forms("form<%=DefaultPosition%>"));
             document.forms("form<%=DefaultPosition%>").txtfield0.focus();
            
        <%end if%>
                    
  <%select case mode%>
  <%case 1%>
        formnewrecord.txtfield0.focus();
  <%case 2%>
  <%case else%>
          document.frmfind.findstring.focus();
  <%end select%>
        
    function record_onkeydown(recordid,txtfieldid) {
                            
            isscrolling = 0;
            
            if (recordcount == 0)
            {
                return 0;
            }
            
            Key = window.event.keyCode;

            if (Key== 33)
            {
                if ((absolutepage > 1) && (pagecount > 1))
                {
                    if (isloading==-1)
                    {
                        document.location.href('edit.asp?page=' + (absolutepage -1));
                        
                    }
                    isloading = 0;
                } 
            }
            
            else if (Key == 34)
            {
                if (absolutepage < pagecount)
                {
                    if (isloading==-1)
                    {
                        document.location.href('edit.asp?page=' + (absolutepage +1));
                    }
                    isloading = 0;
                } 
            }
            else if (Key==35)
                    document.forms("form" + endposition).item("txtfield" + txtfieldid).focus();

            else if (Key==36)
                    document.forms("form" + startposition).item("txtfield" + txtfieldid).focus();

            else if (Key==38)
            {
                if (recordid > startposition)
                {
                    document.forms("form" + (recordid - 1)).item("txtfield" + txtfieldid).focus();
                }
            
                else if (recordid = startposition)
                {
                    if (absolutepage  > 1)
                    {
                        if (isloading==-1)
                        {
                            document.location.href('edit.asp?mode=2&page=' + (absolutepage - 1));
                        }
                        isloading = 0;
                    } 
                }
            }
            
            else if (Key==40)
            {
                if (recordid < endposition && recordid < recordcount)
                {
                    document.forms("form" + (recordid + 1)).item("txtfield" + txtfieldid).focus();
                } 
                else if (recordid = endposition)
                {
                    if (absolutepage < pagecount)
                    {
                        if (isloading==-1)
                        {
                            document.location.href('edit.asp?page=' + (absolutepage +1));
                            
                        }
                        isloading = 0;
                    } 
                }
            }
                        
            else if (Key==115)
                document.location.href('refresh.asp');
                
            else if (Key==119)
            {
                document.frmfind.findstring.value= "";
                document.frmfind.findstring.focus();
            };
        };
        
        function record_onkeyup(recordid,txtfieldid) {
        
            isscrolling = -1;
        };
        
</script>
</body>
</html>
<%

            Set Session("Rs") = Rs

%>

