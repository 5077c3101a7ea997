<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Mailvane</name>
    <message>
        <source>验证码：%1</source>
        <translation>Code: %1</translation>
    </message>
    <message>
        <source>新邮件</source>
        <translation>New mail</translation>
    </message>
    <message>
        <source>%1 封新邮件</source>
        <translation>%1 new mails</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>复制验证码</source>
        <translation>Copy code</translation>
    </message>
    <message>
        <source>获取邮箱</source>
        <translation>Getting a mailbox</translation>
    </message>
    <message>
        <source>更换邮箱</source>
        <translation>New address</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>读取邮件</source>
        <translation>Reading the mail</translation>
    </message>
    <message>
        <source>获取验证码图片</source>
        <translation>Loading the captcha</translation>
    </message>
    <message>
        <source>删除邮件</source>
        <translation>Delete mail</translation>
    </message>
    <message>
        <source>回复</source>
        <translation>Reply</translation>
    </message>
    <message>
        <source>读取新邮件</source>
        <translation>Reading new mail</translation>
    </message>
    <message>
        <source>无法连接服务器</source>
        <translation>cannot reach the server</translation>
    </message>
    <message>
        <source>服务器拒绝连接</source>
        <translation>the server refused the connection</translation>
    </message>
    <message>
        <source>连接超时</source>
        <translation>connection timed out</translation>
    </message>
    <message>
        <source>安全连接失败</source>
        <translation>secure connection failed</translation>
    </message>
    <message>
        <source>服务返回错误 %1</source>
        <translation>the service answered error %1</translation>
    </message>
    <message>
        <source>服务返回了无法识别的内容</source>
        <translation>the service answered something unreadable</translation>
    </message>
    <message>
        <source>服务拒绝了请求</source>
        <translation>the service refused the request</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>cancelled</translation>
    </message>
    <message>
        <source>%1失败：%2</source>
        <translation>%1 failed: %2</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>#</translation>
    </message>
    <message>
        <source>接受的邮箱</source>
        <translation>To</translation>
    </message>
    <message>
        <source>邮件接收的时间</source>
        <translation>Received</translation>
    </message>
    <message>
        <source>发送的邮箱地址</source>
        <translation>From</translation>
    </message>
    <message>
        <source>MID</source>
        <translation>MID</translation>
    </message>
    <message>
        <source>最后使用 %1</source>
        <translation>last used %1</translation>
    </message>
    <message>
        <source>（已过期）</source>
        <translation>(expired)</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>邮箱历史与选项</source>
        <translation>Mailbox history and options</translation>
    </message>
    <message>
        <source>邮箱历史</source>
        <translation>Mailbox history</translation>
    </message>
    <message>
        <source>（无）</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>切换到此邮箱</source>
        <translation>Switch to this mailbox</translation>
    </message>
    <message>
        <source>从历史中删除</source>
        <translation>Remove from history</translation>
    </message>
    <message>
        <source>新邮件通知</source>
        <translation>New mail notifications</translation>
    </message>
    <message>
        <source>在通知中显示验证码</source>
        <translation>Show codes in notifications</translation>
    </message>
    <message>
        <source>新邮件到达时在后台读取其内容，找出验证码</source>
        <translation>Reads each new mail in the background to find its verification code</translation>
    </message>
    <message>
        <source>关于 Mailvane %1</source>
        <translation>About Mailvane %1</translation>
    </message>
    <message>
        <source>复制邮箱</source>
        <translation>Copy address</translation>
    </message>
    <message>
        <source>刷新邮箱</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>自动刷新邮箱</source>
        <translation>Auto refresh</translation>
    </message>
    <message>
        <source>开始时间：</source>
        <translation>Created: </translation>
    </message>
    <message>
        <source>结束时间：</source>
        <translation>Expires: </translation>
    </message>
    <message>
        <source>发件人：</source>
        <translation>From:</translation>
    </message>
    <message>
        <source>收件人：</source>
        <translation>To:</translation>
    </message>
    <message>
        <source>收到时间：</source>
        <translation>Date:</translation>
    </message>
    <message>
        <source>HTML读取</source>
        <translation>HTML</translation>
    </message>
    <message>
        <source>验证码：</source>
        <translation>Code:</translation>
    </message>
    <message>
        <source>发送邮件</source>
        <translation>Send mail</translation>
    </message>
    <message>
        <source>标  题：</source>
        <translation>Subject:</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>菜单</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>查看邮件</source>
        <translation>Open mail</translation>
    </message>
    <message>
        <source>复制验证码：邮件中没有找到验证码</source>
        <translation>Copy code: no code found in the mail</translation>
    </message>
    <message>
        <source>打开链接</source>
        <translation>Open link</translation>
    </message>
    <message>
        <source>验证码</source>
        <translation>Verification code</translation>
    </message>
    <message>
        <source>已过期</source>
        <translation>Expired</translation>
    </message>
    <message>
        <source>剩余 %1</source>
        <translation>%1 left</translation>
    </message>
    <message>
        <source>显示/隐藏窗口</source>
        <translation>Show/hide window</translation>
    </message>
    <message>
        <source>未读邮件：%1</source>
        <translation>Unread: %1</translation>
    </message>
    <message>
        <source>请输入验证码！</source>
        <translation>Please enter the captcha.</translation>
    </message>
    <message>
        <source>提示信息</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>错误提示</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>邮件删除失败！</source>
        <translation>Could not delete the mail.</translation>
    </message>
</context>
</TS>
